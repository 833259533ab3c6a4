/*
 * Turns the plural rule in a catalogue's header into a flat list of expression nodes and picks a
 * form number by walking it. FromHeader finds the field, Parse splits its settings, and the nested
 * Parser appends nodes, operands before the operator that uses them. That order is shared ground:
 * FormFor starts at the last node as the root, and Evaluate follows indexes downwards, handing
 * two-operand results to Apply. Failure travels as an empty optional at every step and ends in the
 * English rule or in no rule.
 */
#include "locale/PluralForms.h"

#include <array>
#include <limits>

namespace discplan {

namespace {

// Real rules nest a few levels and use some dozens of nodes; these bounds keep a hostile
// expression from exhausting the stack while parsing or evaluating.
constexpr int kMaxDepth = 40;
// Also bounds the recursion of Evaluate: a chain such as n+1+1+1 nests no calls to Choice, so the
// depth limit misses it, yet its tree grows one level deeper with each operator.
constexpr std::size_t kMaxNodes = 256;

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<std::uint64_t> ParseNumber(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 gives exactly the 64-bit maximum and
        // passes; a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::size_t EnglishForm(std::uint64_t n) {
    return n == 1 ? 0 : 1;
}

}  // namespace

// Recursive descent over C's precedence, loosest first: ?:, ||, &&, == !=, < <= > >=, + -,
// * / %, then ! and the operands.
class PluralForms::Parser {
  public:
    Parser(std::string_view text, std::vector<Node> &nodes) : m_text(text), m_nodes(nodes) {}

    // The root, when the whole text is one expression.
    std::optional<std::uint32_t> ParseAll() {
        // A valid beginning is not enough: for "n 1" Choice returns the node for n, and the
        // leftover "1" makes the whole text fail.
        const auto root = Choice();
        SkipSpace();
        if (!root || m_at != m_text.size()) {
            return std::nullopt;
        }
        return root;
    }

  private:
    struct Operator {
        std::string_view token;
        Op op;
    };
    static constexpr int kLevels = 6;

    // Counts the nesting of the calls it lives in.
    class Deeper {
      public:
        // Binds to the parser's own counter after raising it, so the destructor lowers the same
        // counter on every return path, early failures included.
        explicit Deeper(int &depth) : m_depth(++depth) {}
        ~Deeper() { --m_depth; }
        Deeper(const Deeper &) = delete;
        Deeper &operator=(const Deeper &) = delete;
        bool TooDeep() const { return m_depth > kMaxDepth; }

      private:
        int &m_depth;
    };

    // Level 0 binds loosest, and the row order is the precedence. Were "<" tried before "<=",
    // "n<=1" would lose its "<" and then fail on "=" as an operand.
    static const std::vector<Operator> &Operators(int level) {
        // Two-character tokens before their one-character prefixes.
        static const std::array<std::vector<Operator>, kLevels> kTable = {{
            {{"||", Op::kOr}},
            {{"&&", Op::kAnd}},
            {{"==", Op::kEqual}, {"!=", Op::kNotEqual}},
            {{"<=", Op::kLessEqual},
             {">=", Op::kGreaterEqual},
             {"<", Op::kLess},
             {">", Op::kGreater}},
            {{"+", Op::kAdd}, {"-", Op::kSubtract}},
            {{"*", Op::kMultiply}, {"/", Op::kDivide}, {"%", Op::kModulo}},
        }};
        return kTable[static_cast<std::size_t>(level)];
    }

    void SkipSpace() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }

    bool Accept(std::string_view token) {
        // Skipped space stays skipped even when the token does not match, which is harmless
        // because space carries no meaning between tokens.
        SkipSpace();
        if (m_text.substr(m_at, token.size()) != token) {
            return false;
        }
        m_at += token.size();
        return true;
    }

    std::optional<std::uint32_t> Add(Node node) {
        if (m_nodes.size() >= kMaxNodes) {
            return std::nullopt;
        }
        // Operands are added before their operator, so a node's operand indexes are below its own.
        // "n%10==1" gives n at 0, 10 at 1, % at 2, 1 at 3 and == at 4, the root.
        m_nodes.push_back(node);
        return static_cast<std::uint32_t>(m_nodes.size() - 1);
    }

    std::optional<std::uint32_t> Choice() {
        // Choice and Unary both count, so a pair of parentheses costs two levels: 19 nested pairs
        // around n reach depth 40 and pass, a 20th is refused.
        const Deeper deeper(m_depth);
        if (deeper.TooDeep()) {
            return std::nullopt;
        }
        const auto condition = Binary(0);
        if (!condition || !Accept("?")) {
            return condition;
        }
        const auto yes = Choice();
        if (!yes || !Accept(":")) {
            return std::nullopt;
        }
        // Recursing here groups chained conditions to the right: a ? b : c ? d : e reads as a ? b
        // : (c ? d : e).
        const auto no = Choice();
        if (!no) {
            return std::nullopt;
        }
        return Add({Op::kChoose, 0, *condition, *yes, *no});
    }

    // Left to right within a level, as C groups them.
    std::optional<std::uint32_t> Binary(int level) {
        auto operand = [this, level] { return level + 1 < kLevels ? Binary(level + 1) : Unary(); };
        auto left = operand();
        while (left) {
            const Operator *found = nullptr;
            for (const Operator &candidate : Operators(level)) {
                if (Accept(candidate.token)) {
                    found = &candidate;
                    break;
                }
            }
            if (found == nullptr) {
                break;
            }
            const auto right = operand();
            if (!right) {
                return std::nullopt;
            }
            // The result becomes the left operand of the next round, so "n-1-1" is (n-1)-1.
            left = Add({found->op, 0, *left, *right, 0});
        }
        return left;
    }

    std::optional<std::uint32_t> Unary() {
        const Deeper deeper(m_depth);
        if (deeper.TooDeep()) {
            return std::nullopt;
        }
        if (Accept("!")) {
            // Takes just the next operand, so "!n==1" means (!n)==1.
            const auto operand = Unary();
            return operand ? Add({Op::kNot, 0, *operand, 0, 0}) : std::nullopt;
        }
        if (Accept("(")) {
            const auto inner = Choice();
            return inner && Accept(")") ? inner : std::nullopt;
        }
        if (Accept("n")) {
            return Add({Op::kN, 0, 0, 0, 0});
        }
        SkipSpace();
        std::size_t end = m_at;
        while (end < m_text.size() && m_text[end] >= '0' && m_text[end] <= '9') {
            ++end;
        }
        // With no digit here the slice is empty and ParseNumber refuses it, which is how a missing
        // operand, as in "n+", is caught.
        const auto value = ParseNumber(m_text.substr(m_at, end - m_at));
        if (!value) {
            return std::nullopt;
        }
        m_at = end;
        return Add({Op::kNumber, *value, 0, 0, 0});
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    int m_depth = 0;
    std::vector<Node> &m_nodes;
};

std::optional<PluralForms> PluralForms::Parse(std::string_view value) {
    std::optional<std::uint64_t> count;
    std::optional<std::string_view> expression;
    while (!value.empty()) {
        const std::size_t end = value.find(';');
        const std::string_view part = value.substr(0, end);
        value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
        // The first equals sign separates name from value, so "plural=n==1" keeps "n==1" whole. A
        // repeated setting replaces the earlier one, even when its new count is malformed.
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = Trim(part.substr(0, equals));
        if (name == "nplurals") {
            count = ParseNumber(Trim(part.substr(equals + 1)));
        } else if (name == "plural") {
            expression = part.substr(equals + 1);
        }
    }
    if (!count || *count == 0 || *count > kMaxForms || !expression) {
        return std::nullopt;
    }
    PluralForms forms;
    forms.m_count = static_cast<std::size_t>(*count);
    // Nodes go straight into the new object; a failed parse drops it along with whatever was
    // added. Links are indexes, not pointers, so the object can be copied or moved.
    if (!Parser(*expression, forms.m_nodes).ParseAll()) {
        return std::nullopt;
    }
    return forms;
}

PluralForms PluralForms::FromHeader(std::string_view header) {
    constexpr std::string_view kField = "Plural-Forms:";
    while (!header.empty()) {
        const std::size_t end = header.find('\n');
        const std::string_view line = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        if (line.substr(0, kField.size()) == kField) {
            // The first matching line decides; a malformed one is not made up for by a later one.
            return Parse(line.substr(kField.size())).value_or(PluralForms());
        }
    }
    return PluralForms();
}

std::size_t PluralForms::FormFor(std::uint64_t n) const {
    if (m_nodes.empty()) {
        return EnglishForm(n);
    }
    const auto form = Evaluate(static_cast<std::uint32_t>(m_nodes.size() - 1), n);
    // With nplurals=2, an answer of 2 is out of range, as forms count from 0.
    return form && *form < m_count ? static_cast<std::size_t>(*form) : EnglishForm(n);
}

std::optional<std::uint64_t> PluralForms::Evaluate(std::uint32_t node, std::uint64_t n) const {
    const Node &at = m_nodes[node];
    switch (at.op) {
        case Op::kNumber:
            return at.value;
        case Op::kN:
            return n;
        case Op::kChoose: {
            const auto condition = Evaluate(at.first, n);
            if (!condition) {
                return std::nullopt;
            }
            // Evaluates just the chosen arm, so a division by zero in the other one does not spoil
            // the answer.
            return Evaluate(*condition != 0 ? at.second : at.third, n);
        }
        default:
            break;
    }
    const auto left = Evaluate(at.first, n);
    if (!left) {
        return std::nullopt;
    }
    // Short-circuit as C does, so the right side's division by zero goes unnoticed when it
    // is not needed.
    if (at.op == Op::kNot || (at.op == Op::kAnd && *left == 0) ||
        (at.op == Op::kOr && *left != 0)) {
        // A kNot node must leave here: its unused second operand is 0, which is a valid index and
        // would evaluate an unrelated node.
        return at.op == Op::kNot ? std::uint64_t{*left == 0} : std::uint64_t{*left != 0};
    }
    const auto right = Evaluate(at.second, n);
    if (!right) {
        return std::nullopt;
    }
    return Apply(at.op, *left, *right);
}

std::optional<std::uint64_t> PluralForms::Apply(Op op, std::uint64_t a, std::uint64_t b) {
    switch (op) {
        case Op::kMultiply:
            return a * b;
        case Op::kDivide:
            return b != 0 ? std::optional(a / b) : std::nullopt;
        case Op::kModulo:
            return b != 0 ? std::optional(a % b) : std::nullopt;
        case Op::kAdd:
            return a + b;
        case Op::kSubtract:
            // Unsigned arithmetic wraps: 0-1 gives the 64-bit maximum, so "n-1<0" is false for n =
            // 0.
            return a - b;
        case Op::kLess:
            return std::uint64_t{a < b};
        case Op::kLessEqual:
            return std::uint64_t{a <= b};
        case Op::kGreater:
            return std::uint64_t{a > b};
        case Op::kGreaterEqual:
            return std::uint64_t{a >= b};
        case Op::kEqual:
            return std::uint64_t{a == b};
        case Op::kNotEqual:
            return std::uint64_t{a != b};
        case Op::kAnd:
        case Op::kOr:
            // The left side has already failed to settle the result, so the right side alone does,
            // reduced to 0 or 1: "2 && 5" gives 1.
            return std::uint64_t{b != 0};
        default:
            return std::nullopt;
    }
}

}  // namespace discplan
