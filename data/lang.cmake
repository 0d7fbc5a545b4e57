# The English module: data/lang/Tovra10_en.ts, released into bin/Tovra10.e (the
# name the installer ships and renames). Unfinished translations stay out, so
# the module's test names them. `cmake --build <dir> --target t10_ts_refresh`
# brings the .ts in step with the table of texts (see tools/mkts.cpp).
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
target_sources(mkts PRIVATE ${CMAKE_SOURCE_DIR}/core/Teksty.cpp)
set(_ts ${CMAKE_CURRENT_SOURCE_DIR}/lang/Tovra10_en.ts)
add_custom_command(OUTPUT ${T10_BIN_DIR}/Tovra10.e
  COMMAND Qt6::lrelease -silent -nounfinished ${_ts} -qm ${T10_BIN_DIR}/Tovra10.e
  DEPENDS ${_ts}
  COMMENT "English module Tovra10.e")
list(APPEND T10_DATA_OUTPUTS ${T10_BIN_DIR}/Tovra10.e)
add_custom_target(t10_ts_refresh
  COMMAND mkts ${_ts}
  DEPENDS mkts
  COMMENT "Refreshing lang/Tovra10_en.ts from the table of texts")
