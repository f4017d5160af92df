/*
 * Loads and saves small state files so that a bad current file falls back to the previous copy,
 * and counts the saves that failed. Load, Save and SaveInBackground meet in the save queue: the
 * first two wait for it to drain, the third adds to it. Each save ends in the same Write, which
 * refuses oversized data and a file it cannot read before replacing anything. ForEachMember is the
 * last resort, picking values out of text that no longer parses.
 */
#include "platform/core/StoreFile.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Json.h"
#include "platform/core/SaveQueue.h"

namespace platform {

namespace {

enum class Candidate { Good, Missing, Unreadable, Damaged };

// Judges one file. `text` gets the content only when it was read and then refused, so a file over
// the limit counts as damaged but leaves nothing to salvage.
Candidate Try(const std::string& path, const StoreFile::Reader& read, std::string& why, std::string* text) {
  std::string content;
  Files::ReadError error = Files::ReadError::None;
  if (!Files::ReadText(path, content, &why, StoreFile::MAX_BYTES, &error)) {
    if (error == Files::ReadError::Missing) return Candidate::Missing;
    if (error == Files::ReadError::Unreadable) {
      why = "cannot be read (" + why + ")";
      return Candidate::Unreadable;
    }
    return Candidate::Damaged;
  }
  if (std::string at = NulByteAt(content); !at.empty()) {
    why = "holds a NUL byte (" + at + ")";
    if (text) *text = std::move(content);
    return Candidate::Damaged;
  }
  if (!read(content, why)) {
    if (text) *text = std::move(content);
    return Candidate::Damaged;
  }
  return Candidate::Good;
}

// The end of the JSON string starting at `i` (one past its closing quote),
// or npos when it does not close.
size_t StringEnd(std::string_view t, size_t i) {
  for (size_t j = i + 1; j < t.size(); ++j) {
    if (t[j] == '\\') {
      // In "a\"b" the quote at index 3 is skipped and the one at 5 closes the string, giving 6.
      ++j;
    } else if (t[j] == '"') {
      return j + 1;
    } else if (static_cast<unsigned char>(t[j]) < 0x20) {
      // JSON allows no raw control character in a string, so a lost closing quote does not swallow
      // the lines after it.
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

size_t SkipSpace(std::string_view t, size_t i) {
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  return i;
}

struct Failures {
  uint64_t engine = 0;
  int count = 0;
};
Failures g_failures;

uint64_t EngineGeneration() {
  Engine* e = Engine::Current();
  return e ? e->Generation() : 0;
}

}  // namespace

void StoreFile::ReportFailedSave(const std::string& what, const std::string& why) {
  Log::Error("Could not save " + what + ": " + why);
  uint64_t e = EngineGeneration();
  // A count belongs to one engine generation; the first failure under another starts again from 0.
  if (g_failures.engine != e) g_failures = Failures{e, 0};
  ++g_failures.count;
}

int StoreFile::FailedSaves() { return g_failures.engine == EngineGeneration() ? g_failures.count : 0; }

StoreFile::Loaded StoreFile::Load(const std::string& path, const Reader& read) {
  SaveQueue::Wait();
  Loaded out;
  std::string why;
  Candidate current = Try(path, read, why, &out.damaged);
  if (current == Candidate::Good) {
    out.source = Source::Current;
    return out;
  }
  // No file is a fresh start (or a store deleted on purpose), not damage.
  if (current == Candidate::Missing) return out;
  out.problem = why.empty() ? "cannot be read" : why;
  if (current == Candidate::Unreadable) {
    // Not damage: the file may be whole. Leave it, and let no save replace it.
    out.leftAlone = true;
  } else {
    // The next save replaces the file: keep what it held beside it.
    std::rename(path.c_str(), (path + CORRUPT_SUFFIX).c_str());
  }
  std::string previousWhy;
  if (Try(path + PREVIOUS_SUFFIX, read, previousWhy, nullptr) == Candidate::Good) out.source = Source::Previous;
  return out;
}

namespace {

// Whether a file is there that this store could not read: one it must not
// replace (no permission to read it, something other than a regular file).
bool Unreadable(const std::string& path, std::string& why) {
  std::string ignored;
  Files::ReadError error = Files::ReadError::None;
  if (Files::ReadText(path, ignored, &why, 0, &error) || error != Files::ReadError::Unreadable) return false;
  why = "the file there cannot be read (" + why + "), so it is left as it is";
  return true;
}

// The write itself, on whichever thread carries it out.
bool Write(const std::string& path, std::string_view content, bool currentIsGood, std::string& why) {
  if (content.size() > StoreFile::MAX_BYTES) {
    why = "the data would take " + std::to_string(content.size()) + " bytes, more than the " +
          std::to_string(StoreFile::MAX_BYTES) + " a store file may hold";
    return false;
  }
  // Replacing by rename needs no read permission on the old file, so this check has to come before
  // the write. Links are resolved first, to judge the file they lead to.
  if (Unreadable(Files::ResolveLinks(path), why)) return false;
  // Only a file known to be good is named as the previous copy; otherwise a damaged one could push
  // out the last good .bak.
  return Files::WriteAtomic(path, content, &why, currentIsGood ? path + StoreFile::PREVIOUS_SUFFIX : std::string());
}

bool Write(const std::string& path, std::string_view content, std::atomic<bool>& fileIsGood, std::string& why) {
  // The flag is read when the write runs, not when it was queued: with two saves queued over a
  // damaged file, the first sets it and the second then keeps the first's file as the previous
  // copy.
  if (!Write(path, content, fileIsGood.load(), why)) return false;
  fileIsGood.store(true);
  return true;
}

}  // namespace

bool StoreFile::Save(const std::string& path, std::string_view content, bool currentIsGood, std::string& why) {
  // Must not be called from inside a queued write, which would wait for itself.
  SaveQueue::Wait();
  return Write(path, content, currentIsGood, why);
}

bool StoreFile::Save(const std::string& path, std::string_view content, const KnownGood& fileIsGood, std::string& why) {
  SaveQueue::Wait();
  return Write(path, content, *fileIsGood, why);
}

void StoreFile::SaveInBackground(std::string path, std::string content, KnownGood fileIsGood, std::string what,
                                 std::function<void(bool saved, const std::string& why)> done) {
  SaveQueue::Submit(
      [path = std::move(path), content = std::move(content), fileIsGood = std::move(fileIsGood)] {
        SaveQueue::Outcome out;
        out.ok = Write(path, content, *fileIsGood, out.why);
        return out;
      },
      [what = std::move(what), done = std::move(done)](const SaveQueue::Outcome& out) {
        // Runs at delivery, not on the writer thread, so g_failures needs no lock. Counting comes
        // first, so `done` already sees this failure in FailedSaves.
        if (!out.ok) ReportFailedSave(what, out.why);
        if (done) done(out.ok, out.why);
      });
}

void StoreFile::ForEachMember(std::string_view t,
                              const std::function<void(const std::string& name, std::string_view value)>& member) {
  // Looks for strings followed by a colon instead of parsing the whole. From {"a":1,"b":{"c":tru
  // it reports a as 1, b with an empty value, and nothing for c, since tru is not valid JSON.
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '"') {
      ++i;
      continue;
    }
    size_t end = StringEnd(t, i);
    if (end == std::string_view::npos) {
      ++i;
      continue;
    }
    size_t colon = SkipSpace(t, end);
    if (colon >= t.size() || t[colon] != ':') {
      i = end;
      continue;
    }
    Json name = Json::parse(t.substr(i, end - i), nullptr, false);
    size_t v = SkipSpace(t, colon + 1);
    size_t vend = v;
    if (v < t.size() && t[v] == '"') {
      vend = StringEnd(t, v);
      if (vend == std::string_view::npos) vend = v;
    } else {
      while (vend < t.size() && (std::isalnum(static_cast<unsigned char>(t[vend])) || t[vend] == '-' ||
                                 t[vend] == '+' || t[vend] == '.'))
        ++vend;
    }
    if (name.is_string()) {
      std::string_view raw = t.substr(v, vend - v);
      bool container = v < t.size() && (t[v] == '{' || t[v] == '[');
      if (container) {
        member(name.get<std::string>(), {});
      } else if (!raw.empty() && !Json::parse(raw, nullptr, false).is_discarded()) {
        member(name.get<std::string>(), raw);
      }
    }
    // v lies past the colon, so the scan moves on even when there is no value; for a container it
    // resumes at the bracket and finds the members inside.
    i = vend > v ? vend : v;
  }
}

}  // namespace platform
