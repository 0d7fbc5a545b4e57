# KV-10, layout 6: a standard Contact ID set of monitoring codes, read by the
# editor's "Wczytaj dane monitorowania" (layouts 4 to 6 share these addresses).
# A code byte holds two digits, the first in the low nibble; each code is the
# last two digits of the event's Contact ID code, a digit 0 written as A.
marker VER.06
info "Kody monitorowania Contact ID"
# Station flags: every input, system and partition event to both stations
# (zd_we_s1, zd_we_s2, zd_sys1_s1, zd_sys2_s1, zd_sys1_s2, zd_sys2_s2).
fill 90 6 FF
# format_s1, format_s2: 14 "Contact ID (wybrane kody)"; opcje_mon: station 1 or
# station 2, no other monitoring option.
image 225 0E 0E 00
# Walk-test and guard-tour codes of partitions A-D (_wewy_us, _tm_kktr): none.
fill 296 8 00
# System codes, in pairs of trouble and restore:
# _ac_trbl/_ac_rest 301, _batt_trbl/_batt_rest 302, _ovl_out1/_ovl_o1res 321,
# _ovl_out2/_ovl_o2res 322, _ovl_aux/_ovl_axres 312, _prnt_err/_prnt_res 336,
# _progs_on 627, _progs_off 628, _dwnl_start 411, _dwnl_end 412.
image 304 1A 1A 2A 2A 12 12 22 22 21 21 63 63 72 82 11 21
# Input codes, 16 inputs each (_alarm_lin ... _trblin_res):
# alarm 130, tamper 144, trouble 380, violation none, end of violation 130
# (restore), end of tamper 144, end of trouble 380.
fill 320 16 A3
fill 336 16 44
fill 352 16 A8
fill 368 16 00
fill 384 16 A3
fill 400 16 44
fill 416 16 A8
# Partition codes, rows 1-16 of partitions A-D (_zd_str0 ... _zd_str3):
# arm 401, silent arm 401, arm with blocked inputs 401, alarm cleared 406,
# disarm 401, disarm after alarm 401, clock set 625, input blocked 570,
# fire 110, panic 120, medical 100, keypad tamper 137, three wrong codes 461,
# duress 121, arm internal partition 441, disarm internal partition 441.
image 432 1A 1A 1A 6A 1A 1A 52 A7 A1 A2 AA 73 16 12 14 14
image 448 1A 1A 1A 6A 1A 1A 52 A7 A1 A2 AA 73 16 12 14 14
image 464 1A 1A 1A 6A 1A 1A 52 A7 A1 A2 AA 73 16 12 14 14
image 480 1A 1A 1A 6A 1A 1A 52 A7 A1 A2 AA 73 16 12 14 14
# Partition station flags: every event to both stations.
fill 496 16 FF
# _ovl_out4, _ovl_o4res output 4 320; _tlm_trbl 350, _ovr_stm 624,
# _rtc_err 626, _ram_err 303, _restart 305, _test_tlm 602;
# _ovl_out7, _ovl_o7res keypad supply 333.
image 756 A2 A2 A5 42 62 3A 5A 2A 33 33
# Line blocking and unblocking (type 6 and above): bypass 570.
fill 784 32 A7
