# KV-5, firmware 1.01: the marker gives device type 80, the version text
# gives the scramble table 1 of the KV-5 link.
marker Kv5v00
kv5version "1.01"
