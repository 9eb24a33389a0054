// An empty base that forbids copying and moving: objects that own threads,
// SDL handles or sit in registries by address derive from it.
#pragma once

namespace vorrak {

class NonCopyable {
public:
    NonCopyable(NonCopyable const&) = delete;
    NonCopyable& operator=(NonCopyable const&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

}  // namespace vorrak
