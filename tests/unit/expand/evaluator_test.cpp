// The evaluator's documented results, its errors and hostile input.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/messages.h"
#include "core/shell.h"
#include "expand/evaluator.h"

namespace kesh {
namespace {

struct Case {
  const char* expression;
  int minDecimals;
  const char* result;  // the value, or nullptr when the evaluation fails
  int error;
};

constexpr int kOk = 0;

void ExpectCases(std::initializer_list<Case> cases, char decimal, char thousands) {
  for (const Case& c : cases) {
    std::string result;
    EvaluationSettings settings{c.minDecimals, 8, decimal, thousands};
    const int error = ComputeExpression(c.expression, result, settings);
    EXPECT_EQ(error, c.error) << c.expression;
    if (c.result) {
      EXPECT_EQ(result, c.result) << c.expression;
    }
  }
}

TEST(Evaluator, DocumentedResults) {
  ExpectCases(
      {
          {"10/4", 0, "2.5", kOk},
          {"10/4", 2, "2.50", kOk},
          {"10/4=0.0", 0, "2", kOk},  // the dropped 5 is not greater than 5
          {"10.6/4=.0", 0, "3", kOk},
          {"2/3", 0, "0.66666667", kOk},
          {"2/3=.2", 0, "0.67", kOk},
          {"7\\2", 0, "3", kOk},
          {"-7\\2", 0, "-3", kOk},
          {"7%3", 0, "1", kOk},
          {"-7%3", 0, "2", kOk},
          {"7%-3", 0, "-2", kOk},
          {"-6%3", 0, "0", kOk},
          {"7.9%3", 0, "1", kOk},
          {"2**10", 0, "1024", kOk},
          {"2**0", 0, "1", kOk},
          {"(-2)**0", 0, "1", kOk},
          {"2**-1", 0, nullptr, kSyntaxError},
          {"2**2.9", 0, "4", kOk},
          {"2*3**2", 0, "36", kOk},
          {"2+3*4", 0, "14", kOk},
          {"+(2-7)", 0, "5", kOk},
          {"-(2-7)", 0, "5", kOk},
          {"--5", 0, "-5", kOk},
          {"1,000+1", 0, "1001", kOk},
          {"1.2.3", 0, nullptr, kSyntaxError},
          {"abc", 0, nullptr, kNoExpression},
          {"5+abc", 0, nullptr, kSyntaxError},
          {"(5", 0, nullptr, kUnbalancedParentheses},
          {"5)", 0, "5", kOk},
          {"5+*3", 0, "5", kOk},
          {"9999999999999999+1", 0, nullptr, kOverflow},
          {"1/0", 0, nullptr, kOverflow},
          {"5%0", 0, nullptr, kOverflow},
          {"12345678901234567", 0, nullptr, kOverflow},
          {"1.123456789", 0, "1.12345678", kOk},
          {"0*-5", 0, "0", kOk},
          {"0*-5", 2, "0.00", kOk},
          {"=2.4", 0, "", kOk},
      },
      '.', ',');
}

TEST(Evaluator, RoundingAndSignOfShownResult) {
  ExpectCases(
      {
          {"1.125=.2", 0, "1.12", kOk},
          {"1.126=.2", 0, "1.13", kOk},
          {"1.1256=.2", 0, "1.13", kOk},  // 6 raises 5 to 6, which raises 2
          {"0.995=.2", 0, "0.99", kOk},
          {"0.996=.2", 0, "1", kOk},
          {"0.996=2.2", 0, "1.00", kOk},
          {"-0.004=.2", 0, "0", kOk},  // shows as zero: no minus sign
          {"-0.006=.2", 0, "-0.01", kOk},
          {"0.000000005*1", 0, "0", kOk},            // input decimals past the eighth are dropped
          {"0.00000005*0.1", 0, "0.00000001", kOk},  // 9th decimal 5 rounds the product up
          {"2/3=9.9", 0, "0.66666667", kOk},         // both limits are clamped to 8
          {"9999999999999999.6=.0", 0, nullptr, kOverflow},
          {"9999999999999999.99999999", 0, "9999999999999999.99999999", kOk},
          {"-9999999999999999.99999999-0.00000001", 0, nullptr, kOverflow},
          {"00000000000000001", 0, nullptr, kOverflow},  // leading zeros count
          {" \t", 0, nullptr, kNoExpression},
          {"5 6", 0, "5", kOk},  // surplus text after a complete expression
          {"5 x", 0, nullptr, kSyntaxError},
      },
      '.', ',');
}

TEST(Evaluator, DecimalCommaCountry) {
  ExpectCases(
      {
          {"10/4", 0, "2,5", kOk},
          {"10,6/4=.0", 0, "3", kOk},  // the suffix always uses "."
          {"1.000+1", 0, "1001", kOk},
          {"1,2,3", 0, nullptr, kSyntaxError},
          {"2/3=.2", 0, "0,67", kOk},
          {"0*-5", 2, "0,00", kOk},
      },
      ',', '.');
}

TEST(Evaluator, PrecisionSpec) {
  struct {
    const char* text;
    int min, max;
    bool parsed;
  } cases[] = {
      {"2.4", 2, 4, true}, {"3", 3, 8, true}, {".2", 1, 2, true}, {"9.12", 8, 8, true},
      {"x", 1, 8, false},  {"", 1, 8, false}, {"5.", 5, 8, true},
  };
  for (const auto& c : cases) {
    int min = 1, max = 8;
    EXPECT_EQ(ParsePrecisionSpec(c.text, min, max), c.parsed) << c.text;
    EXPECT_EQ(min, c.min) << c.text;
    EXPECT_EQ(max, c.max) << c.text;
  }
}

TEST(Evaluator, ReportsErrorsWithTheExpression) {
  testing::internal::CaptureStderr();
  std::string result;
  EXPECT_NE(EvaluateExpression("5+abc=2", result), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"5+abc\""), std::string::npos) << err;
  EXPECT_EQ(result, "5+abc");
  EXPECT_EQ(TheShell().lastResult, 2);
}

// Sums of whole numbers take a shorter way than the rest; in parentheses the
// same sum goes through the full evaluator, and both must give the same
// bytes or the same error, also at the 16-digit limit and with decimals shown.
TEST(Evaluator, WholeNumberSumsAgreeWithTheFullEvaluator) {
  std::vector<std::string> sums = {"5 + 1",
                                   "-5",
                                   "+5",
                                   "-0",
                                   "0 - 0",
                                   "5 - -3",
                                   "5 + -3",
                                   "5 - +3",
                                   " 7\t-  2 ",
                                   "999999999999999 + 999999999999999",
                                   "9999999999999999 + 1",
                                   "9999999999999999 - 1",
                                   "999999999999999 * 0",
                                   "0000000000000000000005 + 1",
                                   "1,000 + 1",
                                   "1.5 + 1"};
  std::string big = "999999999999999";
  for (int k = 0; k < 11; ++k) big += " + 999999999999999";  // past 16 digits: an overflow
  sums.push_back(big);
  sums.push_back(big + " - 999999999999999 - 999999999999999");  // back below the limit, too late
  std::mt19937_64 random(11);
  for (int n = 0; n < 2000; ++n) {
    std::string text = std::to_string(random() % 1000000000000000ULL);
    for (int k = random() % 70; k > 0; --k)
      text += std::string(random() % 2 ? " + " : " - ") + (random() % 3 ? "" : "-") +
              std::to_string(random() % 1000000000000000ULL);
    sums.push_back(text);
  }
  for (const std::string& sum : sums) {
    for (const int minDecimals : {0, 2}) {
      const EvaluationSettings settings{minDecimals, 8, '.', ','};
      std::string quick, full;
      const int quickError = ComputeExpression(sum, quick, settings);
      const int fullError = ComputeExpression("(" + sum + ")", full, settings);
      EXPECT_EQ(quickError, fullError) << sum;
      if (!quickError) {
        EXPECT_EQ(quick, full) << sum;
      }
    }
  }
}

TEST(Evaluator, HostileInput) {
  std::string result;
  const EvaluationSettings settings;
  // A full line of operations.
  std::string sum = "1";
  while (sum.size() + 2 <= 1023) sum += "+1";
  ASSERT_EQ(ComputeExpression(sum, result, settings), 0);
  EXPECT_EQ(result, std::to_string(sum.size() / 2 + 1));
  // Nesting as deep as a line allows, and far deeper: an error, never a crash.
  EXPECT_EQ(ComputeExpression(std::string(1022, '(') + "1", result, settings), kUnbalancedParentheses);
  EXPECT_EQ(ComputeExpression(std::string(511, '(') + "1" + std::string(511, ')'), result, settings), 0);
  EXPECT_EQ(result, "1");
  EXPECT_EQ(ComputeExpression(std::string(200000, '(') + "1", result, settings), kStackOverflow);
  // Huge exponents stop at the first overflow; only the low 16 bits count.
  EXPECT_EQ(ComputeExpression("2**32767", result, settings), kOverflow);
  EXPECT_EQ(ComputeExpression("2**9999999999999999", result, settings), kSyntaxError);  // -1 in 16 bits
  EXPECT_EQ(ComputeExpression("2**1000000000033000", result, settings), kOverflow);
  EXPECT_EQ(ComputeExpression("1**32767", result, settings), 0);
  EXPECT_EQ(result, "1");
  EXPECT_EQ(ComputeExpression("0.5**32767", result, settings), 0);
  EXPECT_EQ(result, "0.00000001");  // each product rounds back up
  EXPECT_EQ(ComputeExpression("0.4**32767", result, settings), 0);
  EXPECT_EQ(result, "0");
  EXPECT_EQ(ComputeExpression("3**65536", result, settings), 0);  // exponent 0
  EXPECT_EQ(result, "1");
  EXPECT_EQ(ComputeExpression("3**32768", result, settings), kSyntaxError);  // negative in 16 bits
  // Random bytes never crash and always give a result or an error number.
  std::mt19937 random(7);
  for (int n = 0; n < 20000; ++n) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = static_cast<char>(random() % 4 ? "0123456789.,+-*/\\%() =x"[random() % 23] : random());
    const int error = ComputeExpression(text, result, settings);
    EXPECT_TRUE(error == 0 || (error >= kSyntaxError && error <= kNotWindowedSession)) << text;
  }
}

}  // namespace
}  // namespace kesh
