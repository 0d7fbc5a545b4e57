# KV-6, version 4 (device type 100; New for version 6 turns the marker into VER.66):
# new data of a panel as it leaves the factory.
marker VER.64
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
# One ring (ee_ilrng): the ring count of these versions runs from 1 to 15.
image 104 01
# Keypad names in keypad image 1, where a KV-6 keeps them: the defaults the names page shows.
pl: lcdnames 1 1174 1 "Wejście %1" 8
pl: lcdnames 1 1430 1 "Wyjście %1" 5
pl: lcdnames 1 1094 1 "Strefa  A" 1
pl: lcdnames 1 1094 2 "Strefa  B" 1
pl: lcdnames 1 262 1 "Użytkownik  M" 1
pl: lcdnames 1 262 2 "Użytkownik  1" 1
pl: lcdnames 1 262 3 "Użytkownik  2" 1
pl: lcdnames 1 262 4 "Użytkownik  3" 1
pl: lcdnames 1 262 5 "Użytkownik  4" 1
pl: lcdnames 1 262 6 "Użytkownik  5" 1
pl: lcdnames 1 262 7 "Użytkownik  6" 1
pl: lcdnames 1 262 8 "Użytkownik  7" 1
pl: lcdnames 1 262 9 "Użytkownik  8" 1
pl: lcdnames 1 262 10 "Użytkownik  9" 1
pl: lcdnames 1 262 11 "Użytkownik 10" 1
pl: lcdnames 1 262 12 "Użytkownik 11" 1
pl: lcdnames 1 262 13 "Użytkownik 12" 1
en: lcdnames 1 1174 1 "Input %1" 8
en: lcdnames 1 1430 1 "Output %1" 5
en: lcdnames 1 1094 1 "Partition  A" 1
en: lcdnames 1 1094 2 "Partition  B" 1
en: lcdnames 1 262 1 "User  M" 1
en: lcdnames 1 262 2 "User  1" 1
en: lcdnames 1 262 3 "User  2" 1
en: lcdnames 1 262 4 "User  3" 1
en: lcdnames 1 262 5 "User  4" 1
en: lcdnames 1 262 6 "User  5" 1
en: lcdnames 1 262 7 "User  6" 1
en: lcdnames 1 262 8 "User  7" 1
en: lcdnames 1 262 9 "User  8" 1
en: lcdnames 1 262 10 "User  9" 1
en: lcdnames 1 262 11 "User 10" 1
en: lcdnames 1 262 12 "User 11" 1
en: lcdnames 1 262 13 "User 12" 1
