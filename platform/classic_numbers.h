#pragma once

namespace tarvex::platform {

// While one lives, the C library prints and reads numbers on this thread as
// the "C" locale does, with '.' as the point, whatever locale the program
// runs in. Libraries that write numbers into files with printf need it: Qt
// sets the user's locale at start-up on Unix, and a Russian LC_NUMERIC would
// put "617,4" where a workbook must hold "617.4".
class ClassicNumbers {
public:
    ClassicNumbers();
    ~ClassicNumbers();
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    void* previous_ = nullptr;
};

}  // namespace tarvex::platform
