// The shape of an IP-geolocation answer, kept for a per-country configuration; nothing fills it yet.
#pragma once
#include <string>

struct CountryLocation {
    std::string businessName;
    std::string businessWebsite;
    std::string city;
    std::string continent;
    std::string country;
    std::string countryCode;
    std::string ipName;
    std::string ipType;
    std::string isp;
    std::string lat;
    std::string lon;
    std::string org;
    std::string query;
    std::string region;
    std::string status;
};
