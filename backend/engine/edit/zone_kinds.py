"""The kinds of zone an edit marks on the source, by the names the editor and the engine share.

A cut leaves its span out of the output, a mute silences it, a gain raises or lowers its level and
a speed plays it faster or slower. The editor keys its table of zone kinds by these names, read
through the service's schema, so a kind added here is one the editor must give a row.
"""

ZONE_KINDS = ("cut", "mute", "gain", "speed")
