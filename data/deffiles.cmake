# Panel definition files: readable listings scrambled by tools/dfcscramble.
# kv1.dfc is not shipped (layout 1 is refused).
foreach(_n kv2 kv3 kv50 kv62)
  add_custom_command(OUTPUT ${T10_BIN_DIR}/${_n}.dfc
    COMMAND dfcscramble ${CMAKE_CURRENT_SOURCE_DIR}/${_n}.lst ${T10_BIN_DIR}/${_n}.dfc
    DEPENDS dfcscramble ${CMAKE_CURRENT_SOURCE_DIR}/${_n}.lst
    COMMENT "Definition file ${_n}.dfc")
  list(APPEND T10_DATA_OUTPUTS ${T10_BIN_DIR}/${_n}.dfc)
endforeach()
