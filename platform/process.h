#pragma once

#include <string>
#include <vector>

namespace tarvex::platform {

// Standard input, output and error carry bytes as they are: on Windows they
// are switched to binary mode (no CR added before LF, no ^Z taken as the
// end), and a console shows UTF-8, so Cyrillic messages read right. Nothing
// is needed on POSIX systems.
void UseBinaryStandardStreams();

// The program's arguments in UTF-8, without the program name. On Windows they
// come from the wide command line, so any name of a file reaches the program
// whatever the system's code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace tarvex::platform
