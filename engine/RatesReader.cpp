#include "engine/Engine.h"
#include "engine/LanguageForms.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

// The rates node: the third child of the second child of "DataSet"; nullptr when missing.
XmlNode RatesNode(const XmlDocument& document, XmlNode dataSet)
{
    XmlNode body = document.Child(dataSet, 1);
    return body ? document.Child(body, 2) : nullptr;
}

// The multiplier field: the attribute's value, "   1" when absent, empty or "0", padded to 3.
std::string MultiplierField(const std::optional<std::string>& multiplier)
{
    std::string field = "   1";
    if (multiplier && !multiplier->empty() && *multiplier != "0")
        field = *multiplier;
    if (field.size() < 3)
        field.insert(0, 3 - field.size(), ' ');
    return field;
}

}  // namespace

RatesEngine::Rates RatesEngine::ReadRates(const std::string& fileName, std::string currencies)
{
    const Rates noData{std::string(), NoDataText};

    XmlDocument& document = *m_platform.xml;
    // The parsed document goes however reading ends.
    const ScopeExit close([&document] { document.Close(); });
    if (!document.Load(fileName))
        return noData;
    XmlNode dataSet = document.TopNode("DataSet");
    if (!dataSet)
        return noData;
    XmlNode rates = RatesNode(document, dataSet);
    if (!rates)
        return noData;
    std::optional<std::string> date = document.Attribute(rates, "date");
    if (!date)
        return noData;

    std::string text;
    const std::size_t count = document.ChildCount(rates);
    for (std::size_t i = 0; !currencies.empty() && i < count; ++i) {
        XmlNode entry = document.Child(rates, i);
        std::optional<std::string> code = document.Attribute(entry, "currency");
        if (!code)
            return noData;  // the whole document counts as unreadable
        const std::size_t position = code->empty() ? std::string::npos : currencies.find(*code);
        if (position == std::string::npos)
            continue;
        std::optional<std::string> value = document.SingleText(entry);
        if (!value)
            return noData;
        text +=
            MultiplierField(document.Attribute(entry, "multiplier")) + " " + *code + "= " + RateText(*value) + "\r\n";
        // Drop the code and the separator after it, so a code listed twice shows once.
        currencies.erase(position, code->size() + 1);
    }
    return {*date, text};
}

std::string RatesEngine::RatesCaption()
{
    const Rates rates = ReadRates(RatesFile, Currencies);
    return std::string(Tr("Exchange rates (RON):")) + "\r\n" + rates.text + "\r\n" + Tr("Date: ") +
           WrittenDateText(rates.date) + "\r\n";
}

RatesEngine::DateLookup RatesEngine::ReadDocumentDate(const std::string& fileName, std::string& date)
{
    date.clear();
    XmlDocument& document = *m_platform.xml;
    // The parsed document goes however reading ends.
    const ScopeExit close([&document] { document.Close(); });
    if (!document.Load(fileName))
        return DateLookup::Unreadable;
    XmlNode dataSet = document.TopNode("DataSet");
    if (!dataSet)
        return DateLookup::NoDataSet;
    XmlNode rates = RatesNode(document, dataSet);
    std::optional<std::string> value = rates ? document.Attribute(rates, "date") : std::nullopt;
    if (!value)
        return DateLookup::Unreadable;
    date = *value;
    return DateLookup::Found;
}

}  // namespace pelivar
