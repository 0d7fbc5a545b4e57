# KV-6, versions 2 and 3 (device type 98): new data of a panel as it leaves the factory.
marker VER.62
# Telephone numbers empty: all 16 nibbles A (download number tel_dwnl,
# stations nr_tel_s1 and nr_tel_s2, notification numbers nr_tel0 to nr_tel3).
fill 112 8 AA
fill 256 16 AA
fill 376 32 AA
# Pager messages kom1 and kom2 empty: every key nibble F (the 40 bytes the editor uses).
fill 408 40 FF
fill 456 40 FF
# Times not set (99:99): timers timer_0 to timer_3, test transmission czas_tlm.
fill 88 16 99
fill 132 2 99
# Service password empty: six digit bytes of the padding value 10.
fill 126 6 0A
# Pager identification ee_spgr: the user-defined pager type's start value.
image 40 00 FF 00 FF 00 FF
# AC trouble delay ac_trdel: 1 minute, the lowest the page accepts.
image 39 01

# Keypad names in keypad image 1, where a KV-6 keeps them: the defaults the names page shows.
lcdnames 1 1174 1 "Wejście %1" 8
lcdnames 1 1430 1 "Wyjście %1" 5
lcdnames 1 1094 1 "Strefa  A" 1
lcdnames 1 1094 2 "Strefa  B" 1
lcdnames 1 262 1 "Użytkownik  M" 1
lcdnames 1 262 2 "Użytkownik  1" 1
lcdnames 1 262 3 "Użytkownik  2" 1
lcdnames 1 262 4 "Użytkownik  3" 1
lcdnames 1 262 5 "Użytkownik  4" 1
lcdnames 1 262 6 "Użytkownik  5" 1
lcdnames 1 262 7 "Użytkownik  6" 1
lcdnames 1 262 8 "Użytkownik  7" 1
lcdnames 1 262 9 "Użytkownik  8" 1
lcdnames 1 262 10 "Użytkownik  9" 1
lcdnames 1 262 11 "Użytkownik 10" 1
lcdnames 1 262 12 "Użytkownik 11" 1
lcdnames 1 262 13 "Użytkownik 12" 1
