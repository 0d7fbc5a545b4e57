# KV-6, version 4 (device type 100; New for version 6 turns the marker into VER.66).
marker VER.64
