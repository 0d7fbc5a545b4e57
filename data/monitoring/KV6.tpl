# KV-6, version 4 (device type 100; version 6 shares the addresses): a standard
# Contact ID set of monitoring codes, read by the editor's "Wczytaj dane
# monitorowania". Addresses are those of the definition file kv62.dfc. A code
# byte holds two digits, the first in the low nibble; each code is the last two
# digits of the event's Contact ID code, a digit 0 written as A.
marker VER.64
info "Kody monitorowania Contact ID"
# Walk test (kont_s1) and missed guard tour (nkont_s1) of partitions A, B: none.
fill 137 4 00
# Alarm cleared in partitions A, B (_KasAlarmuStr1, _KasAlarmuStr2): 406.
image 148 6A 6A
# format_s1, format_s2: 14 "Contact ID (wybrane kody)"; opcje_mon: station 1 or
# station 2, no other monitoring option.
image 276 0E 0E 00
# Station flags of the system events (rows 1-8, 9-14, 15-19) and the inputs,
# station 1 then station 2 (zd_sys1_s1 ... zd_sys3_s2, zd_we_s1, zd_we_s2).
image 280 FF 3F 1F FF 3F 1F 1F 1F
# System codes: _ac_trbl/_ac_rest 301, _batt_trbl/_batt_rest 302,
# _ovl_out1/_ovl_o1res 321, _ovl_out2/_ovl_o2res 322, _ovl_aux/_ovl_axres 312,
# _progs_on 627, _progs_off 628, _dwnl_start 411, _dwnl_end 412,
# _bzp_trbl/_bzp_res keypad supply 333, _tlm_trbl 350, _ovr_stm 624,
# _rtc_err 626, _ram_err 303, _restart 305, _test_tlm 602, _rtc_prog 625,
# keypad fire 110, panic 120, medical 100, keypad tamper 137, three wrong codes 461.
image 288 1A 1A 2A 2A 12 12 22 22 21 21 72 82 11 21 33 33 A5 42 62 3A 5A 2A 52 A1 A2 AA 73 16
# Partition station flags (zd_str0_s1, zd_str1_s1, zd_str0_s2, zd_str1_s2).
fill 316 4 FF
# Partition codes, rows 1-8 as the editor names them, A then B (_arm_s0, _arm_s1):
# arm 401, disarm 401, input blocked 570, duress 121, silent arm 401,
# arm with blocked inputs 401, partial arm 456, quick arm 408.
image 320 1A 1A A7 12 1A 1A 65 8A
image 328 1A 1A A7 12 1A 1A 65 8A
# Input codes, 8 inputs each (_alarm_lin ... _tmplin_res): alarm 130,
# tamper 144, violation none, end of violation 130 (restore), end of tamper 144.
fill 336 8 A3
fill 344 8 44
fill 352 8 00
fill 360 8 A3
fill 368 8 44
# Station flags of partition rows 9-11 (KK_S1_ST1 ... KK_S2_ST2).
fill 508 4 07
