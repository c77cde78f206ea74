// Hardware address of the machine's first Ethernet adapter, behind a source
// that tests can replace. Internal to the library.
#ifndef QD_COMMON_NODE_ADDRESS_SOURCE_H
#define QD_COMMON_NODE_ADDRESS_SOURCE_H

#include <cstdint>

class NodeAddressSource {
public:
    virtual ~NodeAddressSource() = default;
    // Stores up to 8 address bytes in out and returns their count; 0 when
    // there is no Ethernet adapter.
    virtual uint32_t Read(uint8_t out[8]) = 0;
};

// The first interface, in the system's order, whose hardware type is
// Ethernet and whose address is not all zero (getifaddrs).
NodeAddressSource& SystemNodeAddressSource();

// Makes source the one ReadNodeAddress uses (null restores the system
// source) and returns the previous one.
NodeAddressSource* SetNodeAddressSource(NodeAddressSource* source);

// Reads the address through the current source; out is zero-filled first.
uint32_t ReadNodeAddress(uint8_t out[8]);

#endif
