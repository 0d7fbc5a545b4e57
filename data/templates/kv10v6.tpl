# KV-10, layout 6: new data of a panel as it leaves the factory.
marker VER.06
info ""
# Names of the four LCD keypads (inputs, partitions, outputs), numbered.
pl: lcdnames all 1174 1 "Wejście %1" 16
pl: lcdnames all 1094 1 "Strefa %1" 4
pl: lcdnames all 1430 1 "Wyjście %1" 6
en: lcdnames all 1174 1 "Input %1" 16
en: lcdnames all 1094 1 "Partition %1" 4
en: lcdnames all 1430 1 "Output %1" 6
# Telephone numbers empty: all 16 nibbles A (download number tel_dwnl,
# stations nr_tel_s1 and nr_tel_s2, notification numbers 1 to 8 from nr_tel0).
fill 208 8 AA
fill 256 16 AA
fill 512 64 AA
# Pager messages kom1 to kom4 empty: every key nibble F.
fill 584 40 FF
fill 626 40 FF
fill 668 40 FF
fill 710 40 FF
# Times not set (99:99): test transmission czas_tlm, timers timer_0 to timer_3.
fill 16 2 99
fill 56 4 99
fill 228 12 99
# Service password empty: six padding digits A.
fill 8 3 AA
# Pager identification ee_spgr: the user-defined pager type's start value.
image 244 00 FF 00 FF 00 FF
