#pragma once

#include <QString>

// An address as customers send it in a chat, on one line: "张三 13800138000 广东省深圳市南山区
// 粤海街道科技园路1号", "李四，139-1234-5678，浙江 杭州 西湖区 文三路90号", with labels
// ("收货人:"), the phone last, the province left out or parts written twice ("北京市北京市朝阳区").
struct ParsedAddress {
    QString name;
    QString mobile;   // 11 digits, without +86 and separators
    QString landline; // area code, "-", number (and "-" extension): 0755-26881234
    QString postcode; // only where the line says it is one (邮编)
    QString province; // as registered: 广东省, 北京市
    QString city;     // 深圳市; a municipality's is the municipality
    QString district; // 南山区, a county or a county-level city
    QString rest;     // the street, house and room as written

    // The address to store: province, city, district and the rest, each part once.
    QString address() const;
    // Whether anything was found.
    bool isEmpty() const;
};

namespace AddressLine {

// Parses a whole line: name, telephone numbers and the address with its divisions, found from
// the administrative divisions of China (their registered names and their short forms).
ParsedAddress parse(const QString& line);

// Parses an address alone (a field that holds nothing else): its divisions and the rest.
ParsedAddress parseAddress(const QString& address);

} // namespace AddressLine
