// How the text of an integer setting reads: one rule for every reader of integers (typed
// values, views, -v options, scripts).
#pragma once

// Leading blanks, a decimal integer, and whatever letters or blanks follow its digits passed
// over ("7e" gives 7, "25ab" 25); a fraction or an exponent after the digits ("3.9", "3.",
// "7e3", "7E-2") makes the text a real, which is not taken as its leading digits, and a real
// beyond a double ("1e999") no number at all.
enum class IntegerText {
    Taken,       // *value holds the integer
    NotANumber,  // no digits lead the text (a word such as "default" or "min"), or the text is a
                 // real beyond what a double holds ("1e999"), no finite number as inf is not
    NotWhole,    // a fraction or an exponent follows the digits
    AboveRange,  // the integer lies above the largest int (2147483647)
    BelowRange   // the integer lies below the smallest int (-2147483648)
};
// Reads text (null reads as NotANumber) by the rule above; *value is set only when Taken.
IntegerText scanIntegerText(const char* text, int* value);
// Reads count integers, one per blank-separated word, each by the rule above (letters after a
// word's digits passed over up to the next blank: "10x 20" gives 10 and 20). The first word
// not taken decides what is returned; values is set only when every word is Taken. Words
// after the count are not read.
IntegerText scanIntegerWords(const char* text, int* values, int count);
// The words a refusal gives for a read that is not taken, the same for every reader:
// "not a whole number" (NotWhole), "above 2147483647" (AboveRange), "below -2147483648"
// (BelowRange), the bound written whole; null for Taken. NotANumber is refused in the words
// of numberTextRefusal when the text read is given (a reader that wants a number and no
// word); without it null (a word is its reader's to judge).
const char* integerTextRefusal(IntegerText read, const char* text = nullptr);
// The words a refusal gives for a text that holds no number where a number is wanted, the
// same for integers and reals: "no value" (null, empty or blanks only), "not a finite number"
// (inf, nan, a number beyond a double such as 1e999), "not a number" (anything else).
const char* numberTextRefusal(const char* text);
