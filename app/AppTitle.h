#pragma once

// The application title: the default title of message boxes, the start of the
// main window's title, and the name under which a second start finds the first.
inline constexpr char kApplicationTitle[] = "Varnel V6.2";
