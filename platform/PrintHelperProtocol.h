// What the print helper (printhelper/t10print.cpp, nothing of Qt) and the
// program say to each other. The helper is started as
//   t10print <parent pid> <time limit ms> list
//   t10print <parent pid> <time limit ms> print <printer> <copies> <first page> <last page> <title> <pdf file>
// (pages 0 0: all) and writes lines of tab-separated fields to its standard
// output, the last one its answer:
//   printer <name> <1 when the default> <printer-state> <description>   (list, one per printer)
//   listed                  the list is complete (no printer line: no printers)
//   job <number>            the server took the job
//   refused <server text>   the server answered with an error
//   no-answer               the server does not answer, drops the line or cannot be reached
// Fields never hold a tab or a line break (the helper makes them blanks).
#pragma once

namespace t10print {
inline constexpr char Program[] = "t10print";
inline constexpr char List[] = "list";
inline constexpr char Print[] = "print";
inline constexpr char PrinterLine[] = "printer";
inline constexpr char Listed[] = "listed";
inline constexpr char Job[] = "job";
inline constexpr char Refused[] = "refused";
inline constexpr char NoAnswer[] = "no-answer";
// The printer states of the print protocol.
inline constexpr int StateIdle = 3, StateProcessing = 4, StateStopped = 5;
}  // namespace t10print
