// The signed-in user's record. Replaced whole on logout; the token lives in memory only.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvella {

struct UserInfo {
    std::string UserId;
    std::string UserName;
    int Sex = 0;  // 0 girl, any other value boy
    std::string Age;
    std::string ImgType = "1";
    std::string PhoneNum;  // empty: a tourist account
    std::string Secret;
    std::string Token;
    std::vector<std::string> AppList = {"1", "2", "3", "4", "5"};
    std::map<std::string, std::string> TestScoreDc;

    const std::string& GetToken() const { return Token; }
};

}  // namespace orvella
