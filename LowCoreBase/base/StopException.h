#pragma once

#include <exception>

// Thrown out of an interface's log calls once the user has cancelled the job; it
// unwinds the engine and is caught at the job's entry.
class stop_exception : public std::exception {
public:
    const char* what() const noexcept override
    {
        return "synthetic exception for stopping of convert process";
    }
};
