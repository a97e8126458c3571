// CClock: the one source of "now" for the kernel's date rules.  By default it reads the system
// clock; tests install a fixed time with Set and put the system clock back with Reset.  Local
// calendar values are taken with localtime_r, so the result follows the process's time zone.
#pragma once

#include <ctime>
#include <functional>

namespace libRURuzuKernal {

class CClock {
public:
    // The current time (seconds since the epoch) from the installed source.
    static std::time_t Now();
    // The local calendar year of Now().
    static int LocalYear();
    // Installs source as the clock; an empty function puts the system clock back.
    static void Set(std::function<std::time_t()> source);
    // Puts the system clock back.
    static void Reset();
};

}  // namespace libRURuzuKernal
