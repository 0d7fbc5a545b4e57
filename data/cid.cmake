# Contact ID code lists cid.eng (ASCII) and cid.pol (Mazovia) from one UTF-8 source.
target_sources(mkcid PRIVATE ${CMAKE_SOURCE_DIR}/platform/Codepages.cpp)
add_custom_command(OUTPUT ${T10_BIN_DIR}/cid.eng ${T10_BIN_DIR}/cid.pol
  COMMAND mkcid ${CMAKE_CURRENT_SOURCE_DIR}/cid/cid.src ${T10_BIN_DIR}/cid.eng ${T10_BIN_DIR}/cid.pol
  DEPENDS mkcid ${CMAKE_CURRENT_SOURCE_DIR}/cid/cid.src
  COMMENT "Contact ID code lists")
list(APPEND T10_DATA_OUTPUTS ${T10_BIN_DIR}/cid.eng ${T10_BIN_DIR}/cid.pol)
