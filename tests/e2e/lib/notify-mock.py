#!/usr/bin/python3
# The dbusmock notification server on the session bus, for the end-to-end tests:
#   notify-mock.py calls METHOD          -> JSON list of the argument lists of each call
#   notify-mock.py action ID KEY [TOKEN] -> ActivationToken (when given), then ActionInvoked
import json
import sys

import dbus

bus = dbus.SessionBus()
mock = dbus.Interface(
    bus.get_object('org.freedesktop.Notifications', '/org/freedesktop/Notifications'),
    'org.freedesktop.DBus.Mock',
)


def plain(value):
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.String, str)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (int, dbus.UInt32, dbus.Int32, dbus.Byte, dbus.UInt64, dbus.Int64)):
        return int(value)
    return str(value)


if sys.argv[1] == 'calls':
    print(json.dumps([plain(args) for _stamp, args in mock.GetMethodCalls(sys.argv[2])]))
elif sys.argv[1] == 'action':
    nid = dbus.UInt32(int(sys.argv[2]))
    if len(sys.argv) > 4:
        mock.EmitSignal('org.freedesktop.Notifications', 'ActivationToken', 'us', [nid, sys.argv[4]])
    mock.EmitSignal('org.freedesktop.Notifications', 'ActionInvoked', 'us', [nid, sys.argv[3]])
