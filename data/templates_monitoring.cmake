# Needs T10_TEMPLATE_PASSWORD of templates.cmake (included before this file).
# Monitoring-code sets (.prd): data files in the ordinary format, packed as the
# templates are, placed in the default data folder for the editors' import.
foreach(_m KV10 KV6)
  set(_src ${CMAKE_CURRENT_SOURCE_DIR}/monitoring/${_m}.tpl)
  set(_out "${T10_BIN_DIR}/Dane/${_m} - kody monitorowania.prd")
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${T10_BIN_DIR}/Dane
    COMMAND mkwzr ${_src} ${_out} ${T10_TEMPLATE_PASSWORD}
    DEPENDS mkwzr ${_src}
    COMMENT "Monitoring codes ${_m}")
  list(APPEND T10_DATA_OUTPUTS ${_out})
endforeach()
