/*
 * Turns the JSON text of each balance table into a vector of row structs, or throws TableError at
 * the first fault. Each table reader builds a Rows over the text, which settles the overall shape,
 * then checks the row count and pulls typed cells row by row in file order, so position in the
 * result equals row number in the file. Limits that depend on the scene are checked separately by
 * CheckStageIndexes, on stages already read.
 */
#include "game/data/TableReader.h"

#include "game/data/TableError.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Fractions are named apart from other numbers so that a whole-number fault on 2.5 reads "found a
// fraction". Signed and unsigned integers both take the default.
const char* KindName(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
        return "a fraction";
    default:
        return "a number";
    }
}

// One parsed table. The constructor proves that the document is an array holding only objects,
// which is what lets the accessors look up columns without checking the row's kind again. They do
// not check the row index: it must be below Count().
class Rows {
public:
    Rows(const std::string& resource, std::string_view text) : resource_(resource) {
        try {
            doc_ = Json::parse(text);
        } catch (const Json::exception& e) {
            throw TableError(resource, "not valid JSON (" + TableReader::ParserMessage(e.what()) + ")");
        }
        if (!doc_.is_array())
            throw TableError(resource, "not a JSON array of rows (found " + std::string(KindName(doc_)) + ")");
        // Every row's kind is checked before any column is read, so a stray string in row 9 is
        // reported ahead of a bad cell in row 0.
        for (size_t i = 0; i < doc_.size(); ++i)
            if (!doc_[i].is_object())
                throw TableError(resource, "row " + std::to_string(i) + " is not a JSON object (found " +
                                               KindName(doc_[i]) + ")");
    }

    size_t Count() const { return doc_.size(); }

    // Being noreturn lets callers go on as if the check had passed: Cell dereferences its iterator
    // after it, and Int ends on it without a return value.
    [[noreturn]] void Fail(size_t row, const std::string& fault) const {
        throw TableError(resource_, "row " + std::to_string(row) + ": " + fault);
    }

    // The reference points into doc_, so it is good only while this Rows lives. A column holding
    // null counts as present and fails later on its type.
    const Json& Cell(size_t row, const char* column) const {
        const Json& obj = doc_[row];
        auto it = obj.find(column);
        if (it == obj.end()) Fail(row, std::string("column '") + column + "' is missing");
        return *it;
    }

    // Two different faults: 3000000000 is whole but out of range, while 2.0 or "2" is not a whole
    // number at all.
    int Int(size_t row, const char* column) const {
        const Json& v = Cell(row, column);
        if (v.is_number_integer()) {
            // Unsigned JSON numbers beyond int64 arrive as uint64; compare in the wide types first.
            if (v.is_number_unsigned()) {
                const auto u = v.get<uint64_t>();
                if (u <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
            } else {
                const auto s = v.get<int64_t>();
                if (s >= std::numeric_limits<int>::min() && s <= std::numeric_limits<int>::max())
                    return static_cast<int>(s);
            }
            // Reached from both the signed and the unsigned branch when the value did not fit.
            Fail(row, std::string("column '") + column + "' is out of the 32-bit range");
        }
        Fail(row, std::string("column '") + column + "' must be a whole number, found " + KindName(v));
    }

    float Float(size_t row, const char* column) const {
        const Json& v = Cell(row, column);
        if (!v.is_number()) Fail(row, std::string("column '") + column + "' must be a number, found " + KindName(v));
        const double d = v.get<double>();
        // The narrowed value is tested, not the double: 1e39 is finite as a double but beyond what
        // a float can hold. Whole numbers are accepted here as well.
        if (!std::isfinite(static_cast<float>(d))) Fail(row, std::string("column '") + column + "' is out of range");
        return static_cast<float>(d);
    }

    std::string String(size_t row, const char* column) const {
        const Json& v = Cell(row, column);
        if (!v.is_string()) Fail(row, std::string("column '") + column + "' must be a string, found " + KindName(v));
        return v.get<std::string>();
    }

    // The reason is appended to the message, so an empty upgrade table reads "has 0 rows, needs at
    // least 1 (the upgrade levels start at row 0)".
    void AtLeast(size_t rows, const char* why) const {
        if (Count() < rows)
            throw TableError(resource_, "has " + std::to_string(Count()) + " rows, needs at least " +
                                            std::to_string(rows) + " " + why);
    }

private:
    std::string resource_;
    Json doc_;
};

} // namespace

std::vector<EnemyUpdate> TableReader::EnemyUpdates(const std::string& resource, std::string_view text) {
    Rows rows(resource, text);
    rows.AtLeast(1, "(the upgrade levels start at row 0)");
    std::vector<EnemyUpdate> out;
    for (size_t i = 0; i < rows.Count(); ++i) {
        EnemyUpdate r;
        r.Grade = rows.Int(i, "Grade");
        r.Number = rows.Int(i, "Number");
        r.Nmoney = rows.Int(i, "Nmoney");
        r.Power = rows.Float(i, "Power");
        r.Pmoney = rows.Int(i, "Pmoney");
        // Both ends are allowed: 0 and 60 pass, 61 fails.
        if (r.Number < 0 || r.Number > kMaxArmy)
            rows.Fail(i, "column 'Number' is " + std::to_string(r.Number) + ", not 0 to " + std::to_string(kMaxArmy) +
                             " soldiers");
        if (r.Power < 0) rows.Fail(i, "column 'Power' is negative");
        out.push_back(r);
    }
    return out;
}

std::vector<StageDate> TableReader::StageDates(const std::string& resource, std::string_view text) {
    Rows rows(resource, text);
    rows.AtLeast(2, "(the ladder always shows a next stage)");
    std::vector<StageDate> out;
    for (size_t i = 0; i < rows.Count(); ++i) {
        StageDate r;
        r.name = rows.String(i, "name");
        r.picture = rows.String(i, "picture");
        r.number = rows.Int(i, "number");
        r.ainumber = rows.String(i, "ainumber");
        r.difficulty = rows.Int(i, "difficulty");
        r.obstacle = rows.Int(i, "obstacle");
        r.buff = rows.Int(i, "buff");
        // Every accepted row is pushed before the next is read, so out.back() is row i - 1. Equal
        // numbers fail too: 100 after 100 is refused.
        if (i > 0 && r.number <= out.back().number)
            rows.Fail(i, "number " + std::to_string(r.number) + " is not above row " + std::to_string(i - 1) + "'s " +
                             std::to_string(out.back().number) + " (thresholds must ascend)");
        // The range is parsed here only to prove it valid; the row keeps the text, and
        // ParseArmyRange will succeed on it later.
        const auto army = StageDate::ParseArmyRange(r.ainumber);
        if (!army)
            rows.Fail(i, "column 'ainumber' \"" + r.ainumber + "\" is not a range a-b of whole numbers with a <= b");
        // Checking the upper end is enough, because the parser has already ensured that the lower
        // one does not exceed it.
        if (army->second > kMaxArmy)
            rows.Fail(i,
                      "column 'ainumber' \"" + r.ainumber + "\" goes past " + std::to_string(kMaxArmy) + " soldiers");
        if (r.buff < kMinPadInterval || r.buff > kMaxPadInterval)
            rows.Fail(i, "column 'buff' is " + std::to_string(r.buff) + ", not " + std::to_string(kMinPadInterval) +
                             " to " + std::to_string(kMaxPadInterval) + " seconds");
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<ShopDate> TableReader::ShopDates(const std::string& resource, std::string_view text) {
    Rows rows(resource, text);
    // The count must match exactly, not just reach a minimum, since the row index is the skin id
    // and the save record holds one entry per skin.
    if (rows.Count() != kShopRows)
        throw TableError(resource, "has " + std::to_string(rows.Count()) + " rows, needs exactly " +
                                       std::to_string(kShopRows) + " (one per soldier skin)");
    std::vector<ShopDate> out;
    for (size_t i = 0; i < rows.Count(); ++i) {
        ShopDate r;
        r.ShopName = rows.String(i, "ShopName");
        r.Type = rows.Int(i, "Type");
        r.Trophy = rows.Int(i, "Trophy");
        r.StoreMoney = rows.Int(i, "StoreMoney");
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<NameInfo> TableReader::NameInfos(const std::string& resource, std::string_view text) {
    Rows rows(resource, text);
    rows.AtLeast(1, "(the pairing screen draws one)");
    std::vector<NameInfo> out;
    for (size_t i = 0; i < rows.Count(); ++i) {
        NameInfo r;
        r.id = rows.Int(i, "id");
        r.chinese = rows.String(i, "chinese");
        r.english = rows.String(i, "english");
        out.push_back(std::move(r));
    }
    return out;
}

// The limits come from the caller because they are sizes of tables outside the stage data. Call it
// with stages whose order is still that of the file, or the row numbers in the messages will be
// wrong.
void TableReader::CheckStageIndexes(const std::string& resource, const std::vector<StageDate>& stages,
                                    int difficultyLevels, int obstacleLayouts) {
    for (size_t i = 0; i < stages.size(); ++i) {
        const auto& s = stages[i];
        // With 3 levels, 0 to 2 pass and 3 fails. Negative values have no meaning here, unlike for
        // obstacles.
        if (s.difficulty < 0 || s.difficulty >= difficultyLevels)
            throw TableError(resource, "row " + std::to_string(i) + ": difficulty " + std::to_string(s.difficulty) +
                                           " is not one of the " + std::to_string(difficultyLevels) + " AI levels (0-" +
                                           std::to_string(difficultyLevels - 1) + ")");
        // Only the upper side is checked, since a negative obstacle means none.
        if (s.obstacle >= obstacleLayouts)
            throw TableError(resource, "row " + std::to_string(i) + ": obstacle " + std::to_string(s.obstacle) +
                                           " is past the " + std::to_string(obstacleLayouts) + " obstacle layouts (0-" +
                                           std::to_string(obstacleLayouts - 1) + ", or negative for none)");
    }
}

std::string TableReader::ParserMessage(std::string message) {
    if (!message.empty() && message.front() == '[') {
        const auto close = message.find("] ");
        if (close != std::string::npos) message.erase(0, close + 2);
    }
    // Each line break becomes one space, which keeps the TableError message on a single line.
    for (char& ch : message)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return message;
}
