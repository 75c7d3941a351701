#pragma once
// Writing an object to scene text in memory and reading it back, for the tests.
#include <memory>
#include <string>

#include "kaxObject.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxTextBufferIO.h"

namespace kaxtest {

// The text an object writes at the given depth; `ok` receives the writer's answer.
inline std::string WriteText(kaxObject const &o, int depth = 0, bool *ok = nullptr)
{
    kaxTextBufferIO io;
    io.Open();
    kaxSerializer s;
    s.SetIO(&io);
    for (int i = 0; i < depth; ++i)
        s.IncTab();
    bool r = s.Write(&o);
    if (ok)
        *ok = r;
    return std::string(static_cast<char const *>(io));
}

// The object the first element of the text makes (null when none).
inline std::unique_ptr<kaxObject> ReadText(std::string const &text)
{
    kaxStream io(reinterpret_cast<unsigned char const *>(text.data()), static_cast<unsigned>(text.size()));
    io.Open();
    kaxSerializer s;
    s.SetIO(&io);
    s.ReadTag();
    return std::unique_ptr<kaxObject>(s.CreateObject());
}

template <class T>
std::unique_ptr<T> ReadAs(std::string const &text)
{
    std::unique_ptr<kaxObject> o = ReadText(text);
    if (!o || o->GetType() != T().GetType())
        return nullptr;
    return std::unique_ptr<T>(static_cast<T *>(o.release()));
}

} // namespace kaxtest
