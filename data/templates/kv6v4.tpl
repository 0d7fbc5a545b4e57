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
image 72 01
