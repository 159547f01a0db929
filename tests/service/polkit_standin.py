"""A stand-in polkit authority for the guard service's tests: a python3-dbusmock template.

    python3 -m dbusmock --system --template tests/service/polkit_standin.py

CheckAuthorization answers by the subject's uid (asked of the bus, as polkit does) and the
action, as the test set it: "yes", "no", or "auth" (yes once the person at the prompt
authenticates: authorised when the caller allowed interaction, a challenge otherwise). Anything
not set is "no". The test steers it through the mock interface: SetAnswer(uid, action,
answer), Asked() -> [(uid, action, interactive)] in the order asked, Forget(), and
SetAgent(present): whether a session already has an authentication agent (polkit then refuses
another registration, as the real one does).
"""
import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = "org.freedesktop.PolicyKit1"
MAIN_OBJ = "/org/freedesktop/PolicyKit1/Authority"
MAIN_IFACE = "org.freedesktop.PolicyKit1.Authority"
SYSTEM_BUS = True

ALLOW_USER_INTERACTION = 1


def load(mock, _parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        "BackendName": "standin",
        "BackendVersion": "0",
        "BackendFeatures": dbus.UInt32(1, variant_level=1),
    }, signature="sv"))
    mock.answers = {}
    mock.asked = []
    mock.agent = False
    mock.registered = []


@dbus.service.method(MAIN_IFACE, in_signature="(sa{sv})sa{ss}us", out_signature="(bba{ss})")
def CheckAuthorization(self, subject, action_id, _details, flags, _cancellation_id):
    kind, props = subject
    if kind != "system-bus-name":
        raise dbus.exceptions.DBusException("only bus names are subjects here",
                                            name="org.freedesktop.PolicyKit1.Error.Failed")
    uid = int(self.connection.get_unix_user(str(props["name"])))
    interactive = bool(flags & ALLOW_USER_INTERACTION)
    self.asked.append((uid, str(action_id), interactive))
    answer = self.answers.get((uid, str(action_id)), "no")
    if answer == "yes" or (answer == "auth" and interactive):
        return (True, False, {})
    if answer == "auth":
        return (False, True, {"polkit.retains_authorization_after_challenge": "1"})
    return (False, False, {})


@dbus.service.method(MAIN_IFACE, in_signature="(sa{sv})ss", sender_keyword="sender")
def RegisterAuthenticationAgent(self, subject, _locale, object_path, sender=None):
    if self.agent:
        raise dbus.exceptions.DBusException(
            "An authentication agent already exists for the given subject",
            name="org.freedesktop.PolicyKit1.Error.Failed")
    self.registered.append((str(sender), str(object_path)))


@dbus.service.method(MAIN_IFACE, in_signature="(sa{sv})s", sender_keyword="sender")
def UnregisterAuthenticationAgent(self, _subject, object_path, sender=None):
    self.registered.remove((str(sender), str(object_path)))


@dbus.service.method(MOCK_IFACE, in_signature="b")
def SetAgent(self, present):
    self.agent = bool(present)


@dbus.service.method(MOCK_IFACE, out_signature="i")
def Registered(self):
    return len(self.registered)


@dbus.service.method(MOCK_IFACE, in_signature="uss")
def SetAnswer(self, uid, action, answer):
    self.answers[(int(uid), str(action))] = str(answer)


@dbus.service.method(MOCK_IFACE, out_signature="a(usb)")
def Asked(self):
    return dbus.Array(self.asked, signature="(usb)")


@dbus.service.method(MOCK_IFACE)
def Forget(self):
    self.asked = []
