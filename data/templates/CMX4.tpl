# CMX-4 GSM module of version 4.09: identified by its device string.
device "CMX4.09"
# Number fields (read as telephone digits) empty: F filler.
# allowed numbers 1-32 (320-575), SMS centre, telephones 1-4, confirmation number (576-623)
fill 320 304 FF
# service password, outgoing numbers, prefixes, stations, DTMF codes, SIM PIN (762-855)
fill 762 94 FF
# CLIP numbers 1-4 (919-950), CLIP plus-sign digits (1000-1001)
fill 919 32 FF
fill 1000 2 FF
# no blocking input (877 bit 7); LCD backlight "none" (881 bits 0-1 = 3)
image 877 80
image 881 03
