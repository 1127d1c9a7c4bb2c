// nlohmann's parser is iterative and reports the depth of every value to its callback; a value started
// beyond the bound is dropped on the spot, so nothing deep is ever built.
#include "engine/BoundedJson.h"

namespace {
using nlohmann::json;

bool Starts(json::parse_event_t event) {
    return event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
}
}  // namespace

json BoundedJson::Parse(const std::string& text, bool* tooDeep, int maxDepth) {
    bool deep = false;
    json::parser_callback_t limit = [&deep, maxDepth](int depth, json::parse_event_t event, json&) {
        if (Starts(event) && depth >= maxDepth) deep = true;
        return !deep;
    };
    json value = json::parse(text, limit, false);
    if (tooDeep) *tooDeep = deep;
    if (deep) return json(json::value_t::discarded);
    return value;
}

json BoundedJson::ParseMembers(const std::string& text, std::set<std::string>& dropped, int maxDepth) {
    std::string member;  // the top-level member being read
    json::parser_callback_t limit = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed.is_string())
            member = parsed.get<std::string>();
        if (Starts(event) && depth >= maxDepth) {
            dropped.insert(depth > 0 ? member : std::string());
            return false;
        }
        return true;
    };
    json value = json::parse(text, limit, false);
    if (dropped.count(std::string()) && !value.is_object()) return json(json::value_t::discarded);
    // What is left of a dropped member is partial: none of it is kept.
    if (value.is_object())
        for (const auto& name : dropped) value.erase(name);
    return value;
}
