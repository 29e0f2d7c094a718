// The time analysis of a data model and its time-range prompts.
#include <gtest/gtest.h>

#include <deque>

#include "data_drawing_support.h"
#include "scatter/point_records.h"

using namespace drawtest;

namespace {

using TimeAnalysis = DrawingTest;

// Builds the text of a file with one record per time, all in line A, with x counting 0, 1, 2 and y
// and z at 0. The times must be parted by single blanks, since a second blank would give a record
// with no time.
std::string timesFile(const std::string& times) {
    std::string text = header({"x", "y", "z meters", "lineid non-numeric", "time"});
    double x = 0.0;
    size_t at = 0;
    while (at < times.size()) {
        size_t end = times.find(' ', at);
        // The last time has no blank after it, so it runs to the end of the text; at then passes
        // the size and the loop ends.
        if (end == std::string::npos) end = times.size();
        text += std::to_string(x) + " 0 0 A " + times.substr(at, end - at) + "\n";
        x += 1.0;
        at = end + 1;
    }
    return text;
}

std::deque<std::optional<std::string>> gAnswers;
std::vector<std::string> gQuestions;
int gBeeps = 0;

// Stands in for the prompt. A queued text is given out with 1; an empty optional or an empty queue
// returns 0 and leaves out untouched, which the caller takes as no answer.
int answer(const char* question, int, std::string& out) {
    gQuestions.push_back(question);
    if (gAnswers.empty()) return 0;
    std::optional<std::string> next = gAnswers.front();
    gAnswers.pop_front();
    if (!next) return 0;
    out = *next;
    return 1;
}

}  // namespace

// Order 1 is for rising times and 2 for rising times with a repeat. The step there is a tenth of
// the range: (10 - 0) / 10 = 1.
TEST_F(TimeAnalysis, OrderRangeAndStepFromTheTimes) {
    struct Case {
        const char* times;
        int order;
        float step;
    } cases[] = {
        {"0 5 10", 1, 1.0f},
        {"0 5 5 10", 2, 1.0f},
        {"10 5", 3, -0.5f},
        {"\"\" \"\"", 3, 0.0f},
    };
    for (const Case& c : cases) {
        auto model = load("t.dat", timesFile(c.times), "\"z\"");
        ASSERT_TRUE(model);
        ASSERT_TRUE(model->time);
        const TimeRole& role = *model->time;
        EXPECT_EQ(role.timeOrder, c.order) << c.times;
        if (c.order != 3) {
            EXPECT_FLOAT_EQ(role.timeStep, c.step) << c.times;
            EXPECT_FLOAT_EQ(role.currentTime, role.timeMin);
            ASSERT_NE(model->lines->next->snapshot, nullptr) << "the line's cursor at its first point";
            EXPECT_EQ(model->lines->next->snapshot->point, model->lines->next->firstPoint());
        }
    }
}

TEST_F(TimeAnalysis, TheRangePromptsTakeWholeNumbersAndEndWithoutAnAnswer) {
    gScatterHooks.promptText = answer;
    gScatterHooks.beep = [] { ++gBeeps; };
    auto model = load("t.dat", timesFile("0 5 10"), "\"z\"");
    ASSERT_TRUE(model);
    TimeRole& role = *model->time;
    // The rows share one role, so each starts from the range the row before left: the second sets
    // min to 3 and keeps max 7 from the first. In the first row "12abc", "nan" and "1" (not above
    // min 2) each cost a beep and a new question.
    struct Case {
        std::vector<std::optional<std::string>> answers;
        float min, max;
        int beeps, order;
    } cases[] = {
        {{"12abc", "2", "nan", "1", "7"}, 2.0f, 7.0f, 3, 1},
        {{"3", std::nullopt}, 3.0f, 7.0f, 0, 1},
        {{std::nullopt, "inf", std::nullopt}, 3.0f, 7.0f, 1, 1},
        {{"9", std::nullopt}, 9.0f, 7.0f, 0, 3},
    };
    for (const Case& c : cases) {
        gAnswers.assign(c.answers.begin(), c.answers.end());
        gQuestions.clear();
        gBeeps = 0;
        // Set back before each run, so that the 3 expected in the last row comes from its min of 9
        // above the kept max of 7.
        role.timeOrder = 1;
        role.promptTimeRange();
        EXPECT_FLOAT_EQ(role.timeMin, c.min);
        EXPECT_FLOAT_EQ(role.timeMax, c.max);
        EXPECT_EQ(gBeeps, c.beeps);
        EXPECT_EQ(role.timeOrder, c.order);
        EXPECT_TRUE(gAnswers.empty()) << "every answer was asked for";
    }
    // The texts of the questions.
    gAnswers.assign({"x", "5", "4", "6"});
    gQuestions.clear();
    // "x" is refused, "5" becomes min, "4" is refused for not being above 5 and "6" ends it: four
    // answers, four questions.
    role.promptTimeRange();
    ASSERT_EQ(gQuestions.size(), 4u);
    EXPECT_EQ(gQuestions[0], "Time range is needed for~time level calculations.~Please enter a Time min >");
    EXPECT_EQ(gQuestions[1], "Error: Please re-enter~a Time min >");
    EXPECT_EQ(gQuestions[2], "Please enter a Time max >");
    EXPECT_EQ(gQuestions[3], "Error: Time max must be >~5.000000. Please re-enter~a Time max >");
}
