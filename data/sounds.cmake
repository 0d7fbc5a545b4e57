# The program's sounds: each data/sounds/<name>.tone becomes <name>.wav beside
# the program (tools/gensounds).
file(GLOB _t10_tones CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds/*.tone)
foreach(_tone ${_t10_tones})
  get_filename_component(_name ${_tone} NAME_WE)
  add_custom_command(OUTPUT ${T10_BIN_DIR}/${_name}.wav
    COMMAND gensounds ${_tone} ${T10_BIN_DIR}/${_name}.wav
    DEPENDS gensounds ${_tone}
    COMMENT "Sound ${_name}.wav")
  list(APPEND T10_DATA_OUTPUTS ${T10_BIN_DIR}/${_name}.wav)
endforeach()
