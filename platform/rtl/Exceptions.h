#pragma once
// The runtime's exception family. Every failure the user must see derives from
// Exception and carries its message text (Russian where the system gives one).

#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    void SetMessage(std::string message) { FMessage = std::move(message); }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// The silent abort: the operation ends and nothing is shown.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(std::string message) : Exception(std::move(message)) {}
};

class EConvertError : public Exception {
    using Exception::Exception;
};

// The list-index error and other misuse of a list.
class EListError : public Exception {
    using Exception::Exception;
};

// An object taken as something it is not (a node as an element, an object
// without the interface asked of it).
class EInvalidCast : public Exception {
    using Exception::Exception;
};

class EInvalidOperation : public Exception {
    using Exception::Exception;
};

class EOverflow : public Exception {
    using Exception::Exception;
};

class EZeroDivide : public Exception {
    using Exception::Exception;
};

class EVariantError : public Exception {
    using Exception::Exception;
};

// A file that cannot be read, written or locked; the message names it and why.
class EInOutError : public Exception {
    using Exception::Exception;
};

// An automation call that failed (Excel and other late-bound servers).
class EOleError : public Exception {
    using Exception::Exception;
};

class EAssertionFailed : public Exception {
public:
    EAssertionFailed(const std::string& message, std::string file, int line)
        : Exception(message + " (" + file + ", line " + std::to_string(line) + ")"),
          FFile(std::move(file)), FLine(line) {}
    const std::string& File() const noexcept { return FFile; }
    int Line() const noexcept { return FLine; }

private:
    std::string FFile;
    int FLine;
};

// Raises the silent abort.
[[noreturn]] inline void Abort() {
    throw EAbort();
}

// The runtime's Assert: raises EAssertionFailed when the condition is false.
#define ZC_ASSERT(cond, message)                                                                   \
    do {                                                                                           \
        if (!(cond))                                                                               \
            throw EAssertionFailed((message), __FILE__, __LINE__);                                 \
    } while (0)
