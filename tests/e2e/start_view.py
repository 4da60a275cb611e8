"""Where things of the scene land on the screen in the starting view, worked
out the way the viewer's camera does it, for checks that look at a picture."""

import math


def yaw_for_turn(degrees):
    """The camera's yaw (radians, 0 looking towards -z) for the turn a scene
    file's eye line gives (degrees, 0 looking towards +z, positive towards +x)."""
    return math.radians(180.0 - degrees)


class StartCamera:
    """The starting view: eye (10, 3, 10), yaw -0.5, looking 30 down over 100
    ahead, 45 degree vertical field, near plane 1. A scene file's eye line
    starts the eye elsewhere: eye=(x, z) and its yaw."""

    def __init__(self, width, height, eye=(10.0, 10.0), yaw=-0.5):
        self.width, self.height = width, height
        x, z = eye
        eye = (x, 3.0, z)
        centre = (x + 100.0 * math.sin(yaw), -30.0 + 3.0, z - 100.0 * math.cos(yaw))
        f = normalise(sub(centre, eye))
        s = normalise(cross(f, (0.0, 1.0, 0.0)))
        self.eye, self.f, self.s, self.u = eye, f, s, cross(s, f)
        self.focal = 1.0 / math.tan(math.radians(45.0) / 2)

    def to_eye(self, p):
        d = sub(p, self.eye)
        return dot(self.s, d), dot(self.u, d), -dot(self.f, d)

    def polygon(self, points):
        """Screen outline (pixels, y down) of a world polygon, clipped at the near plane."""
        eye_points = clip_near([self.to_eye(p) for p in points], 1.0)
        aspect = self.width / self.height
        return [((self.focal / aspect * x / -z + 1) / 2 * self.width, (1 - self.focal * y / -z) / 2 * self.height)
                for x, y, z in eye_points]

    def box(self, low, high):
        """Screen box (x0, y0, x1, y1) around a world box given by two corners in front of the eye."""
        corners = [(x, y, z) for x in (low[0], high[0]) for y in (low[1], high[1]) for z in (low[2], high[2])]
        points = [self.polygon([c])[0] for c in corners]
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return min(xs), min(ys), max(xs), max(ys)

    def point(self, p):
        (x, y), = self.polygon([p])
        return int(x), int(y)


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]


def normalise(a):
    n = math.sqrt(dot(a, a))
    return tuple(x / n for x in a)


def clip_near(points, near):
    if len(points) == 1:
        return points if -points[0][2] >= near else []
    out = []
    for i, p in enumerate(points):
        q = points[(i + 1) % len(points)]
        p_in, q_in = -p[2] >= near, -q[2] >= near
        if p_in:
            out.append(p)
        if p_in != q_in:
            t = (-near - p[2]) / (q[2] - p[2])
            out.append(tuple(a + (b - a) * t for a, b in zip(p, q)))
    return out
