# KV-10, layout 6: new data of a panel as delivered.
marker VER.06
info ""
# Names of the four LCD keypads (inputs, partitions, outputs), numbered.
lcdnames all 1174 1 "Wejście %1" 16
lcdnames all 1094 1 "Strefa %1" 4
lcdnames all 1430 1 "Wyjście %1" 6
