// Diacritics that OCR dropped from words, put back with the Czech hunspell dictionary.
#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ocr_engine_abi.h"
#include "core/text.h"
#include "ocr_engine/caller_text.h"
#include "ocr_engine/dictionary.h"

#if defined(_WIN32)
#define VYP_OCR_EXPORT extern "C" __declspec(dllexport)
#else
#define VYP_OCR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Words longer than this are left alone; shorter ones are mostly abbreviations.
constexpr std::size_t kLongestWord = 24;
constexpr std::size_t kShortestWord = 3;

// The Czech letters with diacritics, lower case then upper case, and the same letters
// without them.
constexpr std::u32string_view MARKED = U"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ";
constexpr std::u32string_view UNMARKED = U"acdeeinorstuuyzACDEEINORSTUUYZ";
static_assert(MARKED.size() == UNMARKED.size());

bool is_upper(char32_t c) {
    const std::size_t at = MARKED.find(c);
    return (c >= U'A' && c <= U'Z') || (at != std::u32string_view::npos && at >= MARKED.size() / 2);
}

bool is_letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           MARKED.find(c) != std::u32string_view::npos;
}

char32_t to_lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c - U'A' + U'a';
    }
    const std::size_t at = MARKED.find(c);
    return at != std::u32string_view::npos && at >= MARKED.size() / 2
               ? MARKED[at - MARKED.size() / 2]
               : c;
}

char32_t to_upper(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return c - U'a' + U'A';
    }
    const std::size_t at = MARKED.find(c);
    return at != std::u32string_view::npos && at < MARKED.size() / 2
               ? MARKED[at + MARKED.size() / 2]
               : c;
}

std::u32string lower_case(std::u32string word) {
    for (char32_t& c : word) {
        c = to_lower(c);
    }
    return word;
}

// The marked forms a plain lower-case letter may have lost.
std::u32string_view marked_forms(char32_t plain_letter) {
    switch (plain_letter) {
        case U'a':
            return U"á";
        case U'c':
            return U"č";
        case U'd':
            return U"ď";
        case U'e':
            return U"éě";
        case U'i':
            return U"í";
        case U'n':
            return U"ň";
        case U'o':
            return U"ó";
        case U'r':
            return U"ř";
        case U's':
            return U"š";
        case U't':
            return U"ť";
        case U'u':
            return U"úů";
        case U'y':
            return U"ý";
        case U'z':
            return U"ž";
        default:
            return U"";
    }
}

class Dictionary {
  public:
    explicit Dictionary(const std::string& path)
        : speller_((path + ".aff").c_str(), (path + ".dic").c_str()) {}

    bool loaded() const { return !speller_.get_dict_encoding().empty(); }

    // The word with its marks put back, or the word itself when the dictionary knows it
    // or knows no single marked form of it.
    std::u32string restore(const std::u32string& word) {
        const auto cached = restored_.find(word);
        if (cached != restored_.end()) {
            return cached->second;
        }
        std::u32string result = word;
        const std::u32string lower = lower_case(word);
        std::optional<std::u32string> found;
        if (!speller_.spell(vyp::to_utf8(word)) && !knows(lower)) {
            found = single_form(lower);
        } else if (is_upper(word[0]) && lower.ends_with(U"ky")) {
            // "Olomoucky" is an adverb as much as a lost "Olomoucký"; in a name or before
            // "kraj", with its capital, it is the adjective.
            std::u32string adjective = lower;
            adjective.back() = U'ý';
            if (knows(adjective)) {
                found = std::move(adjective);
            }
        }
        if (found) {
            // The case of every letter as OCR read it.
            for (std::size_t i = 0; i < result.size(); ++i) {
                result[i] = is_upper(word[i]) ? to_upper((*found)[i]) : (*found)[i];
            }
        }
        restored_.emplace(word, result);
        return result;
    }

    bool knows_as_written(std::u32string_view word) {
        const std::u32string written(word);
        return speller_.spell(vyp::to_utf8(written)) || knows(lower_case(written));
    }

    // Whether a form of `word` (plain letters) with one or two marks is a word; with up to
    // as many as restore puts back where the word is none as written ("Pripsany").
    bool knows_marked_form(std::u32string_view word) {
        const std::u32string written(word);
        const auto cached = marked_form_known_.find(written);
        if (cached != marked_form_known_.end()) {
            return cached->second;
        }
        std::u32string form = written;
        const int most_marks = knows_as_written(written) ? kMostMarksOfAPlainWord : kMostMarks;
        std::size_t tried = 0;
        const bool found =
            walk_marked_forms(form, most_marks,
                              [&](const std::u32string& marked) {
                                  return knows_as_written(marked) || ++tried >= kMostForms;
                              }) &&
            tried < kMostForms;
        marked_form_known_.emplace(written, found);
        return found;
    }

    // The one word `word` (unknown as written) is most likely a misreading of: a known word
    // that differs from it in its marks alone, keeping a mark wherever OCR saw one ("Vybér"
    // for "Výběr"), or in a marked letter OCR read as one of another shape and the marks
    // ("Finanéni" for "Finanční", "Dvofak" for "Dvořák"), or, for a word without a capital,
    // in one letter OCR confuses with another ("olatba" for "platba", "bankonatu" for
    // "bankomatu"). None when there is none, or more than one (but for a verbal noun, see
    // verbal_noun_of).
    std::optional<std::u32string> misread_of(const std::u32string& word) {
        if (knows_as_written(word)) {
            return std::nullopt;
        }
        std::vector<std::u32string> found;
        const auto add = [&](const std::u32string& known) {
            if (std::find(found.begin(), found.end(), known) == found.end()) {
                found.push_back(known);
            }
        };
        std::u32string plain = word;
        for (char32_t& c : plain) {
            c = vyp::plain_letter(c);
        }
        // Marked where OCR saw a mark, in the letter's case as read.
        const auto keeps_marks = [&](const std::u32string& form) {
            for (std::size_t i = 0; i < word.size(); ++i) {
                if (word[i] != plain[i] && form[i] == plain[i]) {
                    return false;
                }
            }
            return true;
        };
        if (plain != word && keeps_marks(plain) && knows_as_written(plain)) {
            add(plain);
        }
        std::u32string form = plain;
        std::size_t tried = 0;
        walk_marked_forms(form, kMostMarksOfAPlainWord, [&](const std::u32string& marked) {
            if (marked != word && keeps_marks(marked) && knows_as_written(marked)) {
                add(marked);
            }
            return ++tried >= kMostForms || found.size() > kMostAmbiguousForms;
        });
        // Marked letters OCR reads as letters of another shape: the caron of a "č" as the
        // acute of an "é" ("Finanéni" for "Finanční"), an "ř" as an "f" ("potfeby" for
        // "potřeby"), with the marks it lost elsewhere in the word ("Dvofak" for "Dvořák").
        // A word so read is no Czech word, nor a name: the known word it fits is meant.
        for (std::size_t i = 0; i < word.size() && found.size() <= 1; ++i) {
            const std::optional<char32_t> meant = vyp::marked_letter_read_as(word[i]);
            if (!meant) {
                continue;
            }
            std::u32string other = plain;
            other[i] = *meant;
            if (keeps_marks(other) && knows_as_written(other)) {
                add(other);
            }
            walk_marked_forms(other, kMostMarksOfAPlainWord, [&](const std::u32string& marked) {
                if (keeps_marks(marked) && knows_as_written(marked)) {
                    add(marked);
                }
                return found.size() > kMostAmbiguousForms;
            });
        }
        // Letters OCR reads for one another; not in a name, which a letter away may be
        // another name ("Kovotech", "Kovolech").
        static constexpr std::array<std::u32string_view, 13> CONFUSED = {
            U"mn", U"nu", U"nh", U"hb", U"op", U"oa", U"ae",
            U"ec", U"co", U"il", U"lt", U"ij", U"vy",
        };
        for (std::size_t i = 0; i < word.size() && found.size() <= 1 && !is_upper(word[0]); ++i) {
            for (const std::u32string_view pair : CONFUSED) {
                const char32_t read = to_lower(word[i]);
                const std::size_t at = pair.find(read);
                if (at == std::u32string_view::npos) {
                    continue;
                }
                std::u32string other = word;
                const char32_t meant = pair[1 - at];
                other[i] = is_upper(word[i]) ? to_upper(meant) : meant;
                if (knows_as_written(other)) {
                    add(other);
                }
            }
        }
        return one_of(found);
    }

  private:
    // Forms with more marks are not looked for when asking whether a word lost its marks:
    // every letter tried twice over is enough for a word, and bounded for a long one.
    static constexpr int kMostMarksOfAPlainWord = 2;
    // At most this many letters of a word get a mark back, and at most this many forms
    // are tried: enough for a word, bounded for a long one full of plain letters.
    static constexpr int kMostMarks = 4;
    static constexpr std::size_t kMostForms = 4096;
    // A word read without marks fits a verbal noun and the forms of its participle: as
    // many are looked for before a word is given up as ambiguous.
    static constexpr std::size_t kMostAmbiguousForms = 4;

    // Known in lower case, or capitalised (names and places).
    bool knows(const std::u32string& lower) {
        if (speller_.spell(vyp::to_utf8(lower))) {
            return true;
        }
        std::u32string capitalised = lower;
        capitalised[0] = to_upper(capitalised[0]);
        return speller_.spell(vyp::to_utf8(capitalised));
    }

    // Walks depth first over the forms of `form` with one to `most_marks` of its plain
    // letters given one of their marks, each in the case of its letter, until `stop` is true
    // of one. `form` is as it was afterwards; true when `stop` ended the walk.
    template <typename Stop>
    static bool walk_marked_forms(std::u32string& form, int most_marks, const Stop& stop) {
        bool stopped = false;
        const auto visit = [&](const auto& self, std::size_t next, int marks) -> void {
            if (marks > 0 && stop(form)) {
                stopped = true;
                return;
            }
            if (marks == most_marks) {
                return;
            }
            for (std::size_t at = next; at < form.size() && !stopped; ++at) {
                const char32_t letter = form[at];
                for (const char32_t marked : marked_forms(to_lower(letter))) {
                    form[at] = is_upper(letter) ? to_upper(marked) : marked;
                    self(self, at + 1, marks + 1);
                    if (stopped) {
                        break;
                    }
                }
                form[at] = letter;
            }
        };
        visit(visit, 0, 0);
        return stopped;
    }

    // The one form of a lower-case word with marks put back that the dictionary knows;
    // none when there is no such form or more than one (but for a verbal noun, see
    // verbal_noun_of).
    std::optional<std::u32string> single_form(const std::u32string& lower) {
        std::vector<std::u32string> found;
        std::size_t tried = 0;
        std::u32string form = lower;
        walk_marked_forms(form, kMostMarks, [&](const std::u32string& marked) {
            ++tried;
            if (knows(marked) && std::find(found.begin(), found.end(), marked) == found.end()) {
                found.push_back(marked);
            }
            return found.size() > kMostAmbiguousForms || tried >= kMostForms;
        });
        if (tried >= kMostForms) {
            return std::nullopt;
        }
        return one_of(found);
    }

    // The one form of `forms`: the only one, or the verbal noun among them (see
    // verbal_noun_of); none where more were found than were looked for, as the walk ended
    // before it saw them all.
    static std::optional<std::u32string> one_of(const std::vector<std::u32string>& forms) {
        if (forms.size() == 1) {
            return forms.front();
        }
        if (forms.size() > kMostAmbiguousForms) {
            return std::nullopt;
        }
        return verbal_noun_of(forms);
    }

    // Of forms that differ only in the marks of their last three letters, the one that ends
    // as a verbal noun ("-ní" after a vowel: "vyúčtování", "plnění", "připsání") where the
    // others are forms of a participle or adjective ("vyúčtovaní", "plněni", "připsáni"):
    // the noun is how banks name a movement, the others hardly stand in a statement. None
    // otherwise, as for "účtu" and "účtů".
    static std::optional<std::u32string> verbal_noun_of(const std::vector<std::u32string>& forms) {
        constexpr std::size_t TAIL = 3;
        const auto noun = [](const std::u32string& w) {
            return w.size() > TAIL && w.ends_with(U"ní") &&
                   std::u32string_view(U"áeéěí").find(w[w.size() - TAIL]) !=
                       std::u32string_view::npos;
        };
        const auto found = std::find_if(forms.begin(), forms.end(), noun);
        if (found == forms.end() || std::count_if(forms.begin(), forms.end(), noun) != 1) {
            return std::nullopt;
        }
        const std::u32string& meant = *found;
        const bool same_stem =
            std::all_of(forms.begin(), forms.end(), [&](const std::u32string& w) {
                return w.size() == meant.size() &&
                       w.compare(0, w.size() - TAIL, meant, 0, meant.size() - TAIL) == 0;
            });
        return same_stem ? std::optional<std::u32string>(meant) : std::nullopt;
    }

    Hunspell speller_;
    std::map<std::u32string, std::u32string> restored_;
    std::map<std::u32string, bool> marked_form_known_;
};

std::mutex dictionaries_mutex;

Dictionary* dictionary_at(const std::string& path) {
    static std::map<std::string, std::unique_ptr<Dictionary>> dictionaries;
    auto& slot = dictionaries[path];
    if (!slot) {
        slot = std::make_unique<Dictionary>(path);
    }
    return slot->loaded() ? slot.get() : nullptr;
}

}  // namespace

namespace vyp {

bool is_czech_letter(char32_t c) {
    return is_letter(c);
}

char32_t plain_letter(char32_t c) {
    const std::size_t at = MARKED.find(c);
    return at == std::u32string_view::npos ? c : UNMARKED[at];
}

bool dictionary_knows(const std::string& dictionary, std::u32string_view word) {
    const std::lock_guard lock(dictionaries_mutex);
    Dictionary* speller = dictionary_at(dictionary);
    return speller != nullptr && !word.empty() && speller->knows_as_written(word);
}

bool dictionary_knows_marked_form(const std::string& dictionary, std::u32string_view word) {
    const std::lock_guard lock(dictionaries_mutex);
    Dictionary* speller = dictionary_at(dictionary);
    return speller != nullptr && !word.empty() && speller->knows_marked_form(word);
}

}  // namespace vyp

VYP_OCR_EXPORT char* vyp_ocr_restore_diacritics(const char* dictionary, const char* text) {
    try {
        const std::lock_guard lock(dictionaries_mutex);
        Dictionary* speller = dictionary_at(dictionary);
        if (speller == nullptr) {
            return nullptr;
        }
        const std::u32string input = vyp::to_u32(text);
        std::u32string output;
        output.reserve(input.size());
        for (std::size_t i = 0; i < input.size();) {
            if (!is_letter(input[i])) {
                output.push_back(input[i++]);
                continue;
            }
            std::size_t end = i;
            while (end < input.size() && is_letter(input[end])) {
                ++end;
            }
            const std::u32string word = input.substr(i, end - i);
            // Parts of codes, references and addresses ("FV2025A", "x@y", "ROHLIK.CZ") keep
            // their letters.
            constexpr std::u32string_view word_before = U" \t\n(\"„'/-";
            constexpr std::u32string_view word_after = U" \t\n).,;:!?\"“'/-";
            const bool dot_joined =
                (end + 1 < input.size() && input[end] == U'.' && is_letter(input[end + 1])) ||
                (i > 1 && input[i - 1] == U'.' && is_letter(input[i - 2]));
            const bool in_code =
                dot_joined ||
                (i > 0 && word_before.find(input[i - 1]) == std::u32string_view::npos) ||
                (end < input.size() && word_after.find(input[end]) == std::u32string_view::npos);
            const bool checked =
                !in_code && word.size() >= kShortestWord && word.size() <= kLongestWord;
            output += checked ? speller->restore(word) : word;
            i = end;
        }
        return vyp::copy_for_caller(vyp::to_utf8(output));
    } catch (...) {
        return nullptr;
    }
}

static_assert(std::is_same_v<decltype(&vyp_ocr_restore_diacritics), vyp_ocr_restore_diacritics_fn>);

namespace {

// The answer of the dictionary at `dictionary` to a question of yes or no about `word`
// (UTF-8): 1, 0, or -1 when it cannot be loaded.
template <typename Question>
int answer_about_word(const char* dictionary, const char* word, const Question& question) {
    try {
        const std::lock_guard lock(dictionaries_mutex);
        Dictionary* speller = dictionary_at(dictionary);
        if (speller == nullptr) {
            return -1;
        }
        const std::u32string written = vyp::to_u32(word);
        return !written.empty() && question(*speller, written) ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

}  // namespace

VYP_OCR_EXPORT int vyp_ocr_knows_word(const char* dictionary, const char* word) {
    return answer_about_word(dictionary, word, [](Dictionary& speller, const std::u32string& w) {
        return speller.knows_as_written(w);
    });
}

static_assert(std::is_same_v<decltype(&vyp_ocr_knows_word), vyp_ocr_knows_word_fn>);

VYP_OCR_EXPORT int vyp_ocr_knows_marked_form(const char* dictionary, const char* word) {
    return answer_about_word(dictionary, word, [](Dictionary& speller, const std::u32string& w) {
        return speller.knows_marked_form(w);
    });
}

static_assert(std::is_same_v<decltype(&vyp_ocr_knows_marked_form), vyp_ocr_knows_marked_form_fn>);

VYP_OCR_EXPORT char* vyp_ocr_misread_word(const char* dictionary, const char* word) {
    try {
        const std::lock_guard lock(dictionaries_mutex);
        Dictionary* speller = dictionary_at(dictionary);
        const std::u32string written = vyp::to_u32(word);
        if (speller == nullptr || written.empty() ||
            !std::all_of(written.begin(), written.end(), is_letter)) {
            return nullptr;
        }
        const std::optional<std::u32string> meant = speller->misread_of(written);
        if (!meant) {
            return nullptr;
        }
        return vyp::copy_for_caller(vyp::to_utf8(*meant));
    } catch (...) {
        return nullptr;
    }
}

static_assert(std::is_same_v<decltype(&vyp_ocr_misread_word), vyp_ocr_misread_word_fn>);
