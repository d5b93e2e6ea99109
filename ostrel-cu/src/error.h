#pragma once
// The error object: domain "ostrel", a code and a message. Only the message reaches the client.
// Errors from the platform (the JSON reader, the application launcher, screen capture) carry the
// platform's own description instead.
#include <exception>
#include <string>

namespace ostrel {

class OstrelError : public std::exception {
public:
    static constexpr const char* domain = "ostrel";

    OstrelError(int code, std::string message) : code_(code), message_(std::move(message)) {}
    int code() const { return code_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int code_;
    std::string message_;
};

class PlatformError : public std::exception {
public:
    explicit PlatformError(std::string description) : description_(std::move(description)) {}
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

// The message of any failure. The error objects' own texts are used whole: an op name sent with a
// NUL character in it must not cut the message short, as what() would.
inline std::string errorMessage(const std::exception& error) {
    if (const auto* own = dynamic_cast<const OstrelError*>(&error)) return own->message();
    if (const auto* platform = dynamic_cast<const PlatformError*>(&error)) return platform->description();
    return error.what();
}

}  // namespace ostrel
