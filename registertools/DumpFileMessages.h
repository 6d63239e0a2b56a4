#pragma once
// The "File Error" texts of the dump writers: the dump window and the
// command-line conversion name the same failure in the same words.

// The new file could not be created (a missing folder, no permission).
inline constexpr char kDumpOpenError[] = "Unable to open the file for output, please check the filename and path.";
// The file could not be written to its end; a file of that name stays as it was.
inline constexpr char kDumpWriteError[] = "Unable to write to the file, please check the disk.";
