/*
 * Checks the temporary folder before launching, since configuration and logs are written there;
 * port_ receives the chosen port.
 */
#include "tests/support/loopback_peer.h"

namespace testsupport {

testing::AssertionResult LoopbackPeer::Launch(const PeerLaunch& peer)
{
    if (!dir_.Valid())
        return testing::AssertionFailure() << peer.name << ": cannot create a temporary folder";
    return LaunchPeer(peer, process_, &port_);
}

}  // namespace testsupport
