# Data templates (.wzr): one readable source per model and version, packed
# with the first fall-back file password (see data/README.md).
set(T10_TEMPLATE_PASSWORD "7395")
target_sources(mkwzr PRIVATE ${CMAKE_SOURCE_DIR}/core/crcpack.cpp ${CMAKE_SOURCE_DIR}/core/Teksty.cpp
  ${CMAKE_SOURCE_DIR}/platform/Codepages.cpp)
target_link_libraries(mkwzr PRIVATE Qt6::Widgets)
foreach(_t kv10v2 kv10v3 kv10v4 kv10v5 kv10v6 Kv5v1 kv6v2_3 kv6v4 CMX4)
  set(_src ${CMAKE_CURRENT_SOURCE_DIR}/templates/${_t}.tpl)
  set(_out ${T10_BIN_DIR}/${_t}.wzr)
  add_custom_command(OUTPUT ${_out}
    COMMAND mkwzr ${_src} ${_out} ${T10_TEMPLATE_PASSWORD}
    DEPENDS mkwzr ${_src}
    COMMENT "Template ${_t}.wzr")
  list(APPEND T10_DATA_OUTPUTS ${_out})
endforeach()
# English templates (.wze): the same sources with their English names; the
# installer renames them to .wzr for an English installation.
foreach(_t kv10v4 kv10v5 kv10v6 Kv5v1 kv6v4 CMX4)
  set(_src ${CMAKE_CURRENT_SOURCE_DIR}/templates/${_t}.tpl)
  set(_out ${T10_BIN_DIR}/${_t}.wze)
  add_custom_command(OUTPUT ${_out}
    COMMAND mkwzr ${_src} ${_out} ${T10_TEMPLATE_PASSWORD} en
    DEPENDS mkwzr ${_src}
    COMMENT "English template ${_t}.wze")
  list(APPEND T10_DATA_OUTPUTS ${_out})
endforeach()
