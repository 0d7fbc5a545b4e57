# KV-5, firmware 1.01: the marker gives device type 80, the version text
# gives the scramble table 1 of the KV-5 link.
marker Kv5v00
kv5version "1.01"
# Telephone numbers empty: all 16 nibbles A, the form the editor stores for an
# empty number (stations NrStacji1 and NrStacji2, the computer's number NrKomp).
fill 48 16 AA
fill 136 8 AA
# Test transmission time CzasTMO not set (99:99): nothing is sent at 00:00.
fill 160 2 99
