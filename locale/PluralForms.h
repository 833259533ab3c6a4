#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace discplan {

// A language's rule for choosing among the forms of a text with a number, as a catalogue's
// header gives it: "nplurals=3; plural=(n==1 ? 0 : ...);". The expression comes from a file,
// so it is parsed into a small tree of bounded size and evaluated without ever dividing by
// zero; whatever it cannot answer is answered by the English rule (form 0 for 1, else form 1).
class PluralForms {
  public:
    // The English rule: two forms, the first for 1.
    PluralForms() = default;

    // The rule in the value of a Plural-Forms field ("nplurals=N; plural=EXPR;"), or nothing
    // when it is malformed: a syntax error, nesting too deep, an expression too long, or a
    // count of forms that is not a number from 1 to kMaxForms.
    static std::optional<PluralForms> Parse(std::string_view value);

    // The rule of a catalogue's header entry: its Plural-Forms field, or the English rule when
    // there is none or it is malformed.
    static PluralForms FromHeader(std::string_view header);

    static constexpr std::size_t kMaxForms = 100;

    // How many forms a translation has.
    std::size_t Count() const { return m_count; }

    // The form for `n`: the expression's answer, or the English rule's when the expression
    // divides by zero or answers a form the language does not have.
    std::size_t FormFor(std::uint64_t n) const;

  private:
    enum class Op : std::uint8_t {
        kNumber,
        kN,
        kNot,
        kMultiply,
        kDivide,
        kModulo,
        kAdd,
        kSubtract,
        kLess,
        kLessEqual,
        kGreater,
        kGreaterEqual,
        kEqual,
        kNotEqual,
        kAnd,
        kOr,
        kChoose,
    };
    struct Node {
        Op op = Op::kNumber;
        std::uint64_t value = 0;                         // kNumber
        std::uint32_t first = 0, second = 0, third = 0;  // operands, as indexes into m_nodes
    };
    class Parser;

    std::optional<std::uint64_t> Evaluate(std::uint32_t node, std::uint64_t n) const;
    // A binary operator on its evaluated operands (&& and || reach it only when the right
    // side decides); nothing for a division by zero.
    static std::optional<std::uint64_t> Apply(Op op, std::uint64_t a, std::uint64_t b);

    std::size_t m_count = 2;
    std::vector<Node> m_nodes;  // the root last; empty for the English rule
};

}  // namespace discplan
