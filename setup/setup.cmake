# The installer: its window library gets the agreement texts; the program
# carries the payload (what the build put beside Tovra10) as big resources.
qt_add_resources(t10_setup "licencja" PREFIX "/licencja" BASE ${CMAKE_SOURCE_DIR}/data/setup
  FILES ${CMAKE_SOURCE_DIR}/data/setup/Licencja.txt ${CMAKE_SOURCE_DIR}/data/setup/LicencjaE.txt)

# The program's version: the last line of the list ("1.00.030" for 1.0.0.30).
string(LENGTH "00${PROJECT_VERSION_TWEAK}" _len)
math(EXPR _from "${_len} - 3")
string(SUBSTRING "00${PROJECT_VERSION_TWEAK}" ${_from} 3 _build)
set(T10_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH}.${_build}")

set(T10_PAYLOAD_STAGE ${CMAKE_BINARY_DIR}/setup_payload)
set(_qrc ${T10_PAYLOAD_STAGE}/payload.qrc)
set(_sig ${T10_PAYLOAD_STAGE}/payload.sig)
add_custom_target(setup_payload
  COMMAND ${CMAKE_COMMAND} -DBIN=${T10_BIN_DIR} -DSTAGE=${T10_PAYLOAD_STAGE} -DSTRIP=${CMAKE_STRIP}
          -DVERSION=${T10_VERSION_TEXT} -P ${CMAKE_SOURCE_DIR}/setup/payload.cmake
  BYPRODUCTS ${_qrc} ${_sig} ${T10_PAYLOAD_STAGE}/file.lst ${T10_PAYLOAD_STAGE}/Tovra10 ${T10_PAYLOAD_STAGE}/t10print
  COMMENT "Installer payload"
  VERBATIM)
# Everything the data folder builds lands in bin first.
get_property(_data_targets DIRECTORY ${CMAKE_SOURCE_DIR}/data PROPERTY BUILDSYSTEM_TARGETS)
add_dependencies(setup_payload Tovra10 t10print ${_data_targets})

set(_rcc_options "")
if(NOT QT_FEATURE_zstd)
  list(APPEND _rcc_options --no-zstd)
endif()
set(_pass1 ${CMAKE_BINARY_DIR}/setup_payload/qrc_payloadtmp.cpp)
set(T10_PAYLOAD_OBJECT ${CMAKE_BINARY_DIR}/setup_payload/qrc_payload.o)
add_custom_command(OUTPUT ${_pass1}
  COMMAND Qt6::rcc ${_rcc_options} --name payload --pass 1 --output ${_pass1} ${_qrc}
  DEPENDS ${_sig} Qt6::rcc
  VERBATIM)
add_library(setup_payload_obj OBJECT ${_pass1})
set_target_properties(setup_payload_obj PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_compile_definitions(setup_payload_obj PRIVATE "$<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_DEFINITIONS>")
add_dependencies(setup_payload_obj setup_payload)
add_custom_command(OUTPUT ${T10_PAYLOAD_OBJECT}
  COMMAND Qt6::rcc ${_rcc_options} --name payload --pass 2 --temp $<TARGET_OBJECTS:setup_payload_obj>
          --output ${T10_PAYLOAD_OBJECT} ${_qrc}
  DEPENDS setup_payload_obj $<TARGET_OBJECTS:setup_payload_obj> ${_sig} Qt6::rcc
  VERBATIM)
set_source_files_properties(${T10_PAYLOAD_OBJECT} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)

add_executable(setup main/setup.cpp ${T10_PAYLOAD_OBJECT})
target_link_libraries(setup PRIVATE t10_setup)
