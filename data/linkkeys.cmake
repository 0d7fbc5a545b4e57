# Link keystreams of the modem and TTL sessions (tools/mklinkkeys).
add_custom_command(OUTPUT ${T10_BIN_DIR}/linkkeys.bin
  COMMAND mklinkkeys ${CMAKE_CURRENT_SOURCE_DIR}/linkkeys.txt ${T10_BIN_DIR}/linkkeys.bin
  DEPENDS mklinkkeys ${CMAKE_CURRENT_SOURCE_DIR}/linkkeys.txt
  COMMENT "Link keys linkkeys.bin")
list(APPEND T10_DATA_OUTPUTS ${T10_BIN_DIR}/linkkeys.bin)
# The modem window's tray icon.
list(APPEND T10_DATA_COPY ${CMAKE_CURRENT_SOURCE_DIR}/modemtray.xpm)
