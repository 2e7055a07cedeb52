// Number texts of the text format: every decimal must read as the correctly rounded value the
// standard library's conversion gives, bit for bit, whichever path the reader takes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "XFileTestSupport.h"
#include "platform/xfile/TextLexer.h"

namespace {

// Checks how number texts are read by comparing the results bit for bit with the standard
// library's. Reference gives the library's reading, and ExpectSameAsLibrary holds ParseFloatText
// or ParseRealText to it, including whether a text is accepted at all. Fixed digit runs, random
// decimals and values near float midpoints go through that pair, while other tests parse whole
// documents and read the values back through a DataReader, or check the error a bad value gives.
// The generators have fixed seeds, so the random texts can be produced again.
template <class T>
bool Reference(std::string text, T* value) {
    // from_chars takes no leading plus, so one is removed first. A lone "+" becomes empty and is
    // refused, while "+-1" becomes "-1" and is accepted.
    if (!text.empty() && text.front() == '+') text.erase(0, 1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    // The whole text has to be used up: "1.2.3" stops after "1.2" and is refused. Values out of
    // range, such as "1e40" for a float, are refused here as well, which is why they have
    // expectations of their own further down.
    return ec == std::errc() && ptr == end;
}

template <class T>
void ExpectSameAsLibrary(const std::string& text) {
    T expected{}, actual{};
    const bool ok = Reference(text, &expected);
    bool parsed = false;
    // The two types have parsers with different names, so the choice is made at compile time.
    if constexpr (std::is_same_v<T, float>) {
        parsed = xfile::ParseFloatText(text, &actual);
    } else {
        parsed = xfile::ParseRealText(text, &actual);
    }
    // Agreement on refusal counts too; the values are compared only when both sides accept the
    // text. A failed ASSERT leaves this helper alone, and the calling loop goes on to the next
    // text.
    ASSERT_EQ(parsed, ok) << text;
    if (ok) {
        // Comparing bytes tells -0 from 0, which == would not.
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof(T)), 0) << text << ": " << expected << " vs " << actual;
    }
}

// Digits around the limits of exact conversion: 2^24 for float, 2^53 for double, and the
// most digits an unsigned 64-bit number holds.
const std::vector<std::string> kDigitRuns = {"0",
                                             "1",
                                             "5",
                                             "10",
                                             "100000",
                                             "173205",
                                             "1000000",
                                             "16777215",
                                             "16777216",
                                             "16777217",
                                             "33554431",
                                             "99999999",
                                             "123456789",
                                             "9007199254740991",
                                             "9007199254740992",
                                             "9007199254740993",
                                             "1234567890123456789",
                                             "12345678901234567890",
                                             "000000000000000000001",
                                             "100000000000000000000000"};

// Puts a point at each position of the digits, both ends included, and adds the run without a
// point, each with no sign, a minus and a plus. "10" gives ".10", "1.0", "10." and "10", so 12
// texts.
std::vector<std::string> PointsAndSigns(const std::string& digits) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= digits.size(); ++at) {
        std::string s = digits;
        s.insert(at, ".");
        for (const char* sign : {"", "-", "+"}) out.push_back(sign + s);
    }
    for (const char* sign : {"", "-", "+"}) out.push_back(sign + digits);
    return out;
}

TEST(NumberText, DecimalsReadAsTheLibraryReadsThem) {
    for (const std::string& digits : kDigitRuns) {
        for (const std::string& text : PointsAndSigns(digits)) {
            ExpectSameAsLibrary<float>(text);
            ExpectSameAsLibrary<double>(text);
        }
    }
    // Short decimals as exporters print them, at random.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        // 1 to 17 digits, so the longest runs pass 2^53, which has 16, and no longer fit a double
        // exactly.
        const int length = 1 + static_cast<int>(rng() % 17);
        std::string digits;
        for (int d = 0; d < length; ++d) digits.push_back(static_cast<char>('0' + rng() % 10));
        // The point may land before the first digit or after the last.
        digits.insert(rng() % (digits.size() + 1), ".");
        if (rng() % 2) digits.insert(0, "-");
        ExpectSameAsLibrary<float>(digits);
        ExpectSameAsLibrary<double>(digits);
    }
}

// Decimals on and next to the midpoints between neighbouring floats, where a value read as a
// double and rounded again to a float would go wrong first: w / 10^s for the w nearest to the
// midpoint times 10^s, and its neighbours, at every scale the quick path takes and beyond.
TEST(NumberText, DecimalsNextToFloatMidpointsRoundAsTheLibraryRoundsThem) {
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<float> magnitude(-30.0f, 30.0f);
    for (int i = 0; i < 100000; ++i) {
        // 8388608 is 2^23, so the sum is an exact float from 1 up to but not including 2; ldexp
        // then scales it by a power of two with an exponent between -30 and 30.
        const float f =
            std::ldexp(1.0f + static_cast<float>(rng() % (1u << 23)) / 8388608.0f, static_cast<int>(magnitude(rng)));
        // The next float above f, since f is positive. The sum is formed in double, which has room
        // for the extra bit, so the midpoint is exact.
        const double midpoint = (static_cast<double>(f) + std::nextafter(f, 2 * f)) / 2;
        const int scale = static_cast<int>(rng() % 15);
        // For f = 1 the midpoint is about 1.0000000596; at scale 8 it becomes 100000006, which is
        // written below as "1.00000006".
        const double scaled = std::round(midpoint * std::pow(10.0, scale));
        // Keeps the number and its neighbours within int64_t, whose largest value is about
        // 9.22e18.
        if (!(scaled < 9.2e18)) continue;
        const auto centre = static_cast<int64_t>(scaled);
        // The lower end stops at 0, because a negative number would bring its own minus into the
        // digits.
        for (int64_t w = std::max<int64_t>(centre - 2, 0); w <= centre + 2; ++w) {
            std::string digits = std::to_string(w);
            // Pads with zeros so that at least one digit stands before the point: 6 at scale 3
            // becomes "0006" and then "0.006".
            if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
            digits.insert(digits.size() - scale, ".");
            ExpectSameAsLibrary<float>(digits);
            ExpectSameAsLibrary<float>("-" + digits);
            ExpectSameAsLibrary<double>(digits);
        }
    }
}

// The C library's reading of six-decimal values, as exporters print them, agrees too: every
// millionth from 0 to 2 and a sample of larger ones.
TEST(NumberText, SixDecimalValuesReadAsStrtofReadsThem) {
    char text[32];
    const auto check = [&text](uint64_t millionths) {
        // The fraction is padded to six digits, so 1000005 millionths print as "1.000005"; without
        // the padding they would read as 1.5.
        std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(millionths / 1000000),
                      static_cast<unsigned long long>(millionths % 1000000));
        float value = 0;
        ASSERT_TRUE(xfile::ParseFloatText(text, &value)) << text;
        const float expected = std::strtof(text, nullptr);
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << ": " << value << " vs " << expected;
    };
    for (uint64_t m = 0; m <= 2000000; ++m) check(m);
    std::mt19937_64 rng(23);
    // Below 10^15 millionths, that is, values under 10^9.
    for (int i = 0; i < 300000; ++i) check(rng() % 1000000000000000ull);
}

// A run of values read by the lexer's own loop gives the same floats as reading them one by
// one through the library.
TEST(NumberText, RunsReadAsTheLibraryReadsEachValue) {
    std::mt19937_64 rng(29);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::string digits;
        const int length = 1 + static_cast<int>(rng() % 16);
        for (int d = 0; d < length; ++d) digits.push_back(static_cast<char>('0' + rng() % 10));
        digits.insert(rng() % (digits.size() + 1), ".");
        if (rng() % 2) digits.insert(0, "-");
        texts.push_back(digits);
    }
    // The count is written ahead of the values because the template sizes its array by n.
    std::string text =
        "xof 0303txt 0032\ntemplate F { DWORD n; array FLOAT f[n]; }\nF { " + std::to_string(texts.size()) + ";\n";
    // Two values end in ";" and every third in ";," and a newline, so the run has to get across
    // mixed separators and line ends.
    for (std::size_t i = 0; i < texts.size(); ++i) text += texts[i] + (i % 3 == 2 ? ";,\n" : ";");
    text += " }\n";
    auto doc = xfile_test::ParseText(text);
    ASSERT_TRUE(doc);
    xfile::DataReader r = doc->Objects().front()->Reader();
    uint32_t n = 0;
    // Values come out in template order, so the count has to be read before the floats.
    ASSERT_TRUE(r.ReadU32(&n));
    ASSERT_EQ(n, texts.size());
    for (const std::string& t : texts) {
        float value = 0, expected = 0;
        ASSERT_TRUE(r.ReadFloat(&value));
        ASSERT_TRUE(Reference(t, &expected)) << t;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << t << ": " << value << " vs " << expected;
    }
}

TEST(NumberText, OtherFormsFollowTheLibraryOrTheOldRuntime) {
    // Accepted and refused forms together, with the library deciding which is which: "5." reads as
    // 5, while "1,5" and "0x10" stop early and are refused.
    for (const char* text :
         {"1e3",  "-2.5E-3", "1.5e+2", "3.4e38", ".5", "5.",  "-.5", "0.0000000001", "-0.000000", "1.2.3",
          "1.0f", "-",       ".",      "+",      "",   "--1", "+-1", "-+1",          "1,5",       "0x10"}) {
        ExpectSameAsLibrary<float>(text);
        ExpectSameAsLibrary<double>(text);
    }
    // Texts that from_chars does not turn into these values, so the results are written out. Too
    // large gives an infinity with the text's sign, too small gives 0, and "1.#INF00" is the way
    // older Microsoft runtimes print infinity.
    struct Case {
        const char* text;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         std::vector<Case>{{"1e40", inf}, {"-1e40", -inf}, {"1e-50", 0.0f}, {"1.#INF00", inf}, {"-1.#INF00", -inf}}) {
        float value = 0;
        ASSERT_TRUE(xfile::ParseFloatText(c.text, &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    for (const char* text : {"1.#QNAN0", "-1.#IND00"}) {
        float value = 0;
        ASSERT_TRUE(xfile::ParseFloatText(text, &value)) << text;
        // A NaN equals nothing, itself included, so it needs this test in place of EXPECT_EQ.
        EXPECT_TRUE(std::isnan(value)) << text;
    }
    float untouched = 7;
    // A default string_view has a null data pointer, unlike the empty string tried above, and must
    // be refused as well.
    EXPECT_FALSE(xfile::ParseFloatText(std::string_view{}, &untouched));
    double alsoUntouched = 7;
    EXPECT_FALSE(xfile::ParseRealText(std::string_view{}, &alsoUntouched));
    int64_t integer = 7;
    EXPECT_FALSE(xfile::ParseIntegerText(std::string_view{}, &integer));
    float negativeZero = 1;
    ASSERT_TRUE(xfile::ParseFloatText("-0.0", &negativeZero));
    // -0.0 compares equal to 0, so the sign has to be checked separately.
    EXPECT_TRUE(negativeZero == 0 && std::signbit(negativeZero));
}

// One count sizes three arrays, so a single object exercises integer, float and double runs one
// after another.
constexpr const char* kRunTemplate =
    "xof 0303txt 0032\ntemplate R { DWORD n; array DWORD i[n]; array FLOAT f[n]; array DOUBLE d[n]; }\n";

TEST(NumberText, RunsOfValuesReadEveryForm) {
    auto doc = xfile_test::ParseText(std::string(kRunTemplate) +
                                     "R { 4; 7, -3, +12, # note\n 4294967295;\n"
                                     " 0.5, -.25, 1e3, 1.#INF00; 0.1, 5., -0.000001, 123456789.123456789; }\n");
    ASSERT_TRUE(doc);
    xfile::DataReader r = doc->Objects().front()->Reader();
    uint32_t n = 0, ints[4];
    float floats[4];
    double doubles[4];
    ASSERT_TRUE(r.ReadU32(&n));
    for (uint32_t& v : ints) ASSERT_TRUE(r.ReadU32(&v));
    // The floats are fetched as a block and the others one at a time, and both ways move the same
    // reader forward.
    ASSERT_TRUE(r.ReadFloats(floats, 4));
    for (double& d : doubles) ASSERT_TRUE(r.ReadDouble(&d));
    // Separators and the comment inside the run leave nothing behind as values.
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(ints[0], 7u);
    // A negative number wraps modulo 2^32, so -3 becomes 4294967293.
    EXPECT_EQ(ints[1], static_cast<uint32_t>(-3));
    EXPECT_EQ(ints[2], 12u);
    // The largest 32-bit value must come through unchanged next to the negative one.
    EXPECT_EQ(ints[3], 4294967295u);
    EXPECT_EQ(floats[0], 0.5f);
    EXPECT_EQ(floats[1], -0.25f);
    EXPECT_EQ(floats[2], 1000.0f);
    EXPECT_EQ(floats[3], std::numeric_limits<float>::infinity());
    EXPECT_EQ(doubles[0], 0.1);
    EXPECT_EQ(doubles[1], 5.0);
    EXPECT_EQ(doubles[2], -0.000001);
    EXPECT_EQ(doubles[3], 123456789.123456789);
}

TEST(NumberText, ARunStopsAtTheFirstValueThatIsNotOfItsKind) {
    struct Case {
        const char* data;  // the object's values
        const char* bad;   // the token reported
        const char* message;
    };
    // "0.5x" is reported as a number, but "-x" and "+-1" as names. In the last case the count
    // promises three doubles and the object closes after two, so the brace itself is the offending
    // token.
    const Case cases[] = {
        {"2; 1, 2.5;", "2.5", "expected an integer for member 'i' of template 'R', found number '2.5'"},
        {"2; 1, 99999999999999999999;", "99999999999999999999", "expected an integer for member 'i'"},
        {"2; 1, 2; 0.5, 0.5x;", "0.5x", "expected a number for member 'f' of template 'R', found number '0.5x'"},
        {"2; 1, 2; 0.5, -x;", "-x", "found name '-x'"},
        {"2; 1, 2; 0.5, +-1;", "+-1", "found name '+-1'"},
        {"2; 1, 2; 0.5, 1.5; 0.25, 1..5;", "1..5", "expected a number for member 'd'"},
        {"3; 1, 2, 3; 1, 2, 3; 1, 2 }", "}", "expected a number for member 'd' of template 'R', found '}'"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(kRunTemplate) + "R { " + c.data + " }\n";
        xfile::Error error;
        // The bad value already fails the parse, before any reader is made.
        EXPECT_FALSE(xfile_test::ParseText(text, &error)) << c.data;
        // The search starts at the object, because the template also contains a "}". The newline
        // in "\nR {" keeps it from matching "template R {".
        EXPECT_EQ(error.offset, text.find(c.bad, text.find("\nR {"))) << c.data << ": " << error.ToString();
        EXPECT_THAT(error.message, testing::HasSubstr(c.message)) << c.data;
    }
}

}  // namespace
