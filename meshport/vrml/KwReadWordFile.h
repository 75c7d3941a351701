// Word reader: groups characters into words, delimiters and string contents, and drops comments.
#pragma once

#include "KwReadCharFile.h"

class KwReadWord {
public:
    explicit KwReadWord(KwReadChar* source) : source_(source) {}

    // Reads one word into the destination (at most size - 1 bytes); its length, 0 at the end of input.
    // An empty string content is returned with length 1 and an empty text. isContent (if given) tells
    // whether the word is the content of a quoted string, which is never a delimiter.
    int ReadWord(char* destination, int size, bool* isContent = nullptr);
    // The same word as ReadWord, with *text pointing at it: into the read buffer when it lies there
    // whole as plain bytes ended by a plain byte (then it is not zero-terminated and stays valid
    // until the next read), else into destination, where ReadWord puts it.
    int ReadWordInPlace(char* destination, int size, const char** text, bool* isContent = nullptr);
    int LineNumber() const { return line_; }
    void EnableComments() { comments_ = true; }

private:
    enum State { kInWord = 0, kBetween = 1, kInString = 2, kAfterString = 3, kComment = 4 };
    int NextChar(char out[5])
    {
        if (pendingLength_) {
            int n = pendingLength_;
            for (int i = 0; i < 5; ++i)
                out[i] = pending_[i];
            pendingLength_ = 0;
            return n;
        }
        int n = source_->ReadChar(out);
        if (n > 0 && (out[0] == '\r' || out[0] == '\n'))
            ++line_;
        return n;
    }

    KwReadChar* source_;
    bool comments_ = false;
    State state_ = kBetween;
    char pending_[5] = {};
    int pendingLength_ = 0;
    int line_ = 1;
};

class KwReadWordFile {
public:
    KwReadWordFile() : words_(&file_) {}
    const char* ClassName() const { return "KwReadWordFile"; }

    std::FILE* Open(const char* path) { return file_.Open(path); }
    int Close() { return file_.Close(); }
    int ReadWord(char* destination, int size, bool* isContent = nullptr)
    {
        return words_.ReadWord(destination, size, isContent);
    }
    int ReadWordInPlace(char* destination, int size, const char** text, bool* isContent = nullptr)
    {
        return words_.ReadWordInPlace(destination, size, text, isContent);
    }
    int LineNumber() const { return words_.LineNumber(); }
    void EnableComments() { words_.EnableComments(); }
    KwReadWord* Words() { return &words_; }

private:
    KwReadCharFile file_;
    KwReadWord words_;
};
