#include "common/node_address_source.h"

#include <atomic>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/socket.h>

namespace {

class OsNodeAddressSource final : public NodeAddressSource {
public:
    uint32_t Read(uint8_t out[8]) override
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return 0;
        uint32_t length = 0;
        for (ifaddrs* it = list; it; it = it->ifa_next) {
            if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET)
                continue;
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
            if (ll->sll_hatype != ARPHRD_ETHER || ll->sll_halen == 0 || ll->sll_halen > 8)
                continue;
            bool allZero = true;
            for (uint32_t i = 0; i < ll->sll_halen; ++i)
                allZero = allZero && ll->sll_addr[i] == 0;
            if (allZero)
                continue;
            length = ll->sll_halen;
            std::memcpy(out, ll->sll_addr, length);
            break;
        }
        freeifaddrs(list);
        return length;
    }
};

std::atomic<NodeAddressSource*> g_source{nullptr};

}  // namespace

NodeAddressSource& SystemNodeAddressSource()
{
    static OsNodeAddressSource source;
    return source;
}

NodeAddressSource* SetNodeAddressSource(NodeAddressSource* source)
{
    return g_source.exchange(source);
}

uint32_t ReadNodeAddress(uint8_t out[8])
{
    std::memset(out, 0, 8);
    NodeAddressSource* source = g_source.load();
    if (!source)
        source = &SystemNodeAddressSource();
    uint32_t length = source->Read(out);
    return length > 8 ? 8 : length;
}
