# KV-6, versions 2 and 3 (device type 98).
marker VER.62
