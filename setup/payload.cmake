# Build-time step (cmake -P): gathers what the build put beside Tovra10 into
# the installer's payload. This list is the one place that says what ships.
#   -DBIN=<bin folder> -DSTAGE=<staging folder> -DSTRIP=<strip> -DVERSION=<1.00.030>
# Writes STAGE/file.lst, STAGE/Tovra10 (without debug information),
# STAGE/payload.qrc and STAGE/payload.sig (rewritten only when anything changed).
cmake_policy(VERSION 3.25)
set(_patterns
  "*.wzr" "*.wze"          # templates, Polish and English
  "*.dfc"                  # panel definition files
  "cid.*"                  # Contact ID code lists
  "Dane/*.prd"             # monitoring-code data files
  "Tovra10"                # the program
  "t10print"               # its print server helper
  "Tovra10.e"              # its English module
  "*.html"                 # help, Polish and English
  "*.wav" "*.png" "*.xpm" "linkkeys.bin")

file(MAKE_DIRECTORY ${STAGE})
set(_entries "")
foreach(_p ${_patterns})
  file(GLOB _found RELATIVE ${BIN} LIST_DIRECTORIES false ${BIN}/${_p})
  # Case-insensitive order within one pattern.
  set(_keyed "")
  foreach(_f ${_found})
    string(TOLOWER "${_f}" _l)
    list(APPEND _keyed "${_l}|${_f}")
  endforeach()
  list(SORT _keyed)
  foreach(_k ${_keyed})
    string(REGEX REPLACE "^[^|]*\\|" "" _f "${_k}")
    list(FIND _entries "${_f}" _seen)
    if(_seen EQUAL -1)
      list(APPEND _entries "${_f}")
    endif()
  endforeach()
endforeach()
# The programs without their debug information.
set(_programs Tovra10 t10print)
foreach(_p ${_programs})
  if(NOT "${_p}" IN_LIST _entries)
    message(FATAL_ERROR "payload: ${BIN}/${_p} is missing")
  endif()
  execute_process(COMMAND ${STRIP} --strip-debug -o ${STAGE}/${_p}.tmp ${BIN}/${_p} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "payload: strip failed")
  endif()
  file(COPY_FILE ${STAGE}/${_p}.tmp ${STAGE}/${_p} ONLY_IF_DIFFERENT)
  file(REMOVE ${STAGE}/${_p}.tmp)
endforeach()

# The list: every entry, the list itself, then the version.
set(_list "")
foreach(_e ${_entries})
  string(APPEND _list "${_e}\n")
endforeach()
string(APPEND _list "file.lst\n${VERSION}\n")
file(CONFIGURE OUTPUT ${STAGE}/file.lst CONTENT "${_list}" @ONLY)

# Resource names: blanks, "-", ".", "\" and "/" become "_", upper case.
set(_qrc "<RCC>\n  <qresource prefix=\"/payload\">\n")
set(_names "")
set(_sig "")
foreach(_e ${_entries} "file.lst")
  string(REGEX REPLACE "[-. /\\\\]" "_" _n "${_e}")
  string(TOUPPER "${_n}" _n)
  if(_n IN_LIST _names)
    message(FATAL_ERROR "payload: two entries give the resource name ${_n}")
  endif()
  list(APPEND _names "${_n}")
  if(_e IN_LIST _programs OR _e STREQUAL "file.lst")
    set(_src ${STAGE}/${_e})
  else()
    set(_src ${BIN}/${_e})
  endif()
  file(SHA256 ${_src} _h)
  string(APPEND _sig "${_n} ${_h}\n")
  set(_x "${_src}")
  string(REPLACE "&" "&amp;" _x "${_x}")
  string(REPLACE "<" "&lt;" _x "${_x}")
  string(APPEND _qrc "    <file alias=\"${_n}\">${_x}</file>\n")
endforeach()
string(APPEND _qrc "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${STAGE}/payload.qrc CONTENT "${_qrc}" @ONLY)
file(CONFIGURE OUTPUT ${STAGE}/payload.sig CONTENT "${_sig}" @ONLY)
