# Icons: the program's icon and the tool buttons' fall-back images, drawn
# from data/icons/icons.src beside the program (see data/README.md).
target_link_libraries(mkicons PRIVATE Qt6::Gui)
set(_icons Tovra10.png t10-dane.png t10-zdarzenia.png t10-odczyt.png t10-zapis.png t10-przerwij.png
    t10-odczytzd.png t10-online.png t10-modem.png t10-konf.png t10-drukuj.png t10-wyjscie.png
    t10-hex.png t10-testy.png)
set(_out "")
foreach(_i ${_icons})
  list(APPEND _out ${T10_BIN_DIR}/${_i})
endforeach()
add_custom_command(OUTPUT ${_out}
  COMMAND mkicons ${CMAKE_CURRENT_SOURCE_DIR}/icons/icons.src ${T10_BIN_DIR}
  DEPENDS mkicons ${CMAKE_CURRENT_SOURCE_DIR}/icons/icons.src
  COMMENT "Icons")
list(APPEND T10_DATA_OUTPUTS ${_out})
