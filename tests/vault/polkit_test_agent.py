#!/usr/bin/python3
"""A polkit authentication agent for tests, run as root on the system bus beside a real polkitd.

A test process calls Serve(answer) on app.orvane.test.PolkitAgent: the agent registers itself
for that process and answers its next checks with "yes" (it vouches for the offered identity,
as an agent does after a right password; only root may), "no" (authentication fails) or
"dismiss" (the person closed the dialog); "none" unregisters it. Asked() returns, and forgets,
the (action id, message) of every check polkitd brought to it.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

AGENT_PATH = "/app/orvane/test/PolkitAgent"
AUTHORITY = ("org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority")


def process_subject(pid):
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    # The fields after "pid (comm) " start at field 3; the start time is field 22.
    start_time = int(stat[stat.rindex(")") + 2:].split()[19])
    return ("unix-process", {"pid": dbus.UInt32(pid), "start-time": dbus.UInt64(start_time)})


class Agent(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, AGENT_PATH)
        self.bus = bus
        self.authority = dbus.Interface(bus.get_object(*AUTHORITY),
                                        "org.freedesktop.PolicyKit1.Authority")
        self.subject = None
        self.answer = "no"
        self.asked = []

    @dbus.service.method("org.freedesktop.PolicyKit1.AuthenticationAgent",
                         in_signature="sssa{ss}sa(sa{sv})", out_signature="")
    def BeginAuthentication(self, action_id, message, icon_name, details, cookie, identities):
        self.asked.append((action_id, message))
        if self.answer == "dismiss":
            raise dbus.exceptions.DBusException("dismissed",
                                                name="org.freedesktop.PolicyKit1.Error.Cancelled")
        if self.answer == "yes":
            self.authority.AuthenticationAgentResponse2(dbus.UInt32(0), cookie, identities[0])

    @dbus.service.method("org.freedesktop.PolicyKit1.AuthenticationAgent",
                         in_signature="s", out_signature="")
    def CancelAuthentication(self, cookie):
        pass

    @dbus.service.method("app.orvane.test.PolkitAgent", in_signature="s", out_signature="",
                         sender_keyword="sender")
    def Serve(self, answer, sender):
        if self.subject is not None:
            try:
                self.authority.UnregisterAuthenticationAgent(self.subject, AGENT_PATH)
            except dbus.exceptions.DBusException:
                pass  # the process it served has ended
            self.subject = None
        self.answer = answer
        if answer == "none":
            return
        pid = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus") \
            .GetConnectionUnixProcessID(sender, dbus_interface="org.freedesktop.DBus")
        self.subject = process_subject(int(pid))
        self.authority.RegisterAuthenticationAgent(self.subject, "en_US.UTF-8", AGENT_PATH)

    @dbus.service.method("app.orvane.test.PolkitAgent", in_signature="", out_signature="a(ss)")
    def Asked(self):
        asked, self.asked = self.asked, []
        return asked


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    agent = Agent(bus)
    # The name last: a test that sees it may call Serve at once.
    name = dbus.service.BusName("app.orvane.test.PolkitAgent", bus)
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _: loop.quit())
    print("agent ready", flush=True)
    loop.run()
    del agent, name


if __name__ == "__main__":
    sys.exit(main())
