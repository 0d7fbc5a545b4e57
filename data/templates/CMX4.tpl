# CMX-4 GSM module of version 4.09: identified by its device string.
device "CMX4.09"
